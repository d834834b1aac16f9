// The decoded GIF picture: loading in two passes (headers, then every frame's pixels), composing
// and disposing frames on the composite surfaces, the animation's timing and loop count, copies
// for further image objects, and frame 1 as plain bitmaps for the engine.
#include <algorithm>
#include <cstring>

#include "images/GifImages.h"
#include "images/ColorReduce.h"
#include "platform/Palette.h"
#include "platform/Bitmaps.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"
#include "platform/Timer.h"

namespace {

// A bitmap of 0x00RRGGBB pixels, rows top first.
std::unique_ptr<TBitmap> BitmapFromPixels(int width, int height, const uint32_t* pixels) {
  // A width or height of 0 gives a bitmap object without pixels instead of a null pointer, so
  // callers can use the result unchecked.
  if (width <= 0 || height <= 0) return std::make_unique<TBitmap>();
  BITMAPINFOHEADER header;
  header.biWidth = width;
  // The negative height declares rows stored top first. With a positive one the picture would come
  // out upside down.
  header.biHeight = -height;
  header.biBitCount = 32;
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  auto bitmap = CreateDIBitmap(GetScreenDC(), header, reinterpret_cast<const uint8_t*>(pixels), size, {});
  if (!bitmap) throw EOutOfResources("Out of Resources");
  return bitmap;
}

// Calls colorAt once for each pixel, row by row, and expects 0x00RRGGBB back. With a size of 0 or
// below it is not called at all, and the result is the empty bitmap.
template <class F>
std::unique_ptr<TBitmap> MakeBitmap(int width, int height, F colorAt) {
  // The clamp comes before the multiplication because a negative int cast to size_t would ask for
  // an enormous buffer.
  std::vector<uint32_t> pixels(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = colorAt(x, y);
  return BitmapFromPixels(width, height, pixels.data());
}

// On a screen of 256 colours the frame is shown in the display palette: each colour of its table
// is moved to its nearest palette entry, or, for a still picture with its own palette, the frame
// (black where it is transparent) is dithered onto the palette and its indexes become the
// palette's.
void BringFrameOntoDisplayPalette(TgfFrame& frame) {
  HPALETTE display = DefaultPalette();
  if (display == nullptr || frame.FWidth <= 0 || frame.FHeight <= 0) return;
  // The platform's colour value keeps red in its lowest byte, while the frames keep it in the
  // third: 0x00FF8000 here becomes 0x000080FF there.
  auto toColor = [](uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); };
  auto toRgb = [](const TPaletteEntry& e) {
    return (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
  };
  // Only the colour table changes here. The pixels keep their indexes, so the mask and the
  // transparent index still agree with them.
  if (!frame.FOwnPalette) {
    for (uint32_t& c : frame.FColors) c = toRgb((*display)[GetNearestPaletteIndex(display, toColor(c))]);
    return;
  }
  // The picture must be made before FPixels is overwritten below, since ColorAt reads the old
  // indexes through the old table. Afterwards FTransparentIndex no longer matches the pixels, and
  // transparency can be read only from FMask.
  auto picture = MakeBitmap(frame.FWidth, frame.FHeight, [&](int x, int y) { return frame.ColorAt(x, y); });
  picture->SetPixelFormat(pf24bit);
  picture->SetHandleType(bmDIB);
  std::unique_ptr<TBitmap> dithered = DitherToDisplayPalette(picture.get());
  if (!dithered) return;
  TRasterDC& dc = dithered->DC();
  for (int y = 0; y < frame.FHeight; ++y)
    for (int x = 0; x < frame.FWidth; ++x)
      frame.FPixels[static_cast<size_t>(y) * frame.FWidth + x] =
          static_cast<uint8_t>(GetNearestPaletteIndex(display, dc.ReadPixel(x, y)));
  // The pixels are palette indexes by now, so the table becomes a copy of the palette, with black
  // past its last entry.
  for (int i = 0; i < 256; ++i) frame.FColors[static_cast<size_t>(i)] = i < display->Count() ? toRgb((*display)[i]) : 0;
}

}  // namespace

TGIFImage::TGIFImage() = default;
TGIFImage::~TGIFImage() = default;

// Resets the frames and the playback state, but not the size, the surfaces or the cached bitmaps.
// Parse runs it at the start of each pass, so the decoding pass does not append to the frames of
// the scan.
void TGIFImage::ClearFrames() {
  FFrames.clear();
  FCurrentFrame = 1;
  FLoopCount = 1;
  FIteration = 1;
  FEmpty = true;
  // Makes the first due step of StepAnimation keep frame 1 up for one more interval instead of
  // advancing.
  FSkipFirstTick = true;
  FTableBits = 0;
  FAnyTransparent = false;
}

void TGIFImage::ReleaseGif() {
  ClearFrames();
  FStillBitmap.reset();
  FFirstBitmap.reset();
  FFirstMask.reset();
  FComposite.clear();
  FCompositeMask.clear();
  FWidth = FHeight = 0;
  FAnimated = false;
}

// nonAnimated is settled by the headers-only pass and not touched again, even if the decoding pass
// then counts fewer frames or fails. It stays true when the scan itself fails.
TGifError TGIFImage::Load(const uint8_t* data, size_t size, bool& nonAnimated) {
  nonAnimated = true;
  TGifError error = Parse(data, size, true);
  if (error != TGifError::None) {
    ReleaseGif();
    return error;
  }
  SetAnimating(false);
  // A freshly loaded picture is hidden: DrawGif records its rectangle but paints nothing until
  // SetVisible(true).
  FVisible = false;
  nonAnimated = !FAnimated;
  // This has to be decided between the passes: it needs the frame count from the scan, and the
  // decoding pass copies it into each frame, where it chooses between dithering and remapping the
  // table.
  if (ScreenColorBits() == 8 && FTableBits > 1) FOwnPalette = nonAnimated;
  try {
    error = Parse(data, size, false);
  } catch (const EGifCorrupt&) {
    error = TGifError::CorruptImage;
  } catch (const std::bad_alloc&) {
    error = TGifError::TooLarge;
  }
  if (error != TGifError::None) ReleaseGif();
  return error;
}

// Both passes rebuild the frame list from the block headers. Only the decoding pass fills colours,
// pixels, masks and surfaces, and FScanOnly keeps the composing and drawing methods off a picture
// that has none of these.
TGifError TGIFImage::Parse(const uint8_t* data, size_t size, bool scanOnly) {
  ClearFrames();
  FScanOnly = scanOnly;
  TGifScan scan;
  const TGifError error = ScanGif(data, size, scanOnly, scan);
  if (error != TGifError::None) return error;
  FLoopCount = scan.LoopCount;
  FTableBits = scan.GlobalTable ? scan.TableBits : 0;
  for (const TGifFrameInfo& info : scan.Frames) {
    auto frame = std::make_unique<TgfFrame>(this);
    TgfFrame& f = *frame;
    f.FOwnPalette = FOwnPalette;
    f.FLeft = info.Left;
    f.FTop = info.Top;
    f.FWidth = info.Width;
    f.FHeight = info.Height;
    f.FLocalTable = info.LocalTable;
    f.FTableBits = info.TableBits;
    f.FInterlaced = info.Interlaced;
    f.FDelay = info.Delay;
    f.FDisposal = info.Disposal;
    f.FStoredDisposal = info.StoredDisposal;
    f.FTransparent = info.Transparent;
    f.FTransparentIndex = info.TransparentIndex;
    f.FComment = info.Comment;
    if (!scanOnly) {
      f.FColors = GifFrameColors(data, size, scan, info);
      // Taken before the table may be moved to the display palette, so StillBitmap gets the file's
      // own colour as its background.
      const uint32_t t = f.FColors[f.FTransparentIndex];
      f.FTransparentColor = {uint8_t(t >> 16), uint8_t(t >> 8), uint8_t(t)};
      const size_t area = static_cast<size_t>(f.FWidth) * static_cast<size_t>(f.FHeight);
      // Cut-off image data leaves the rest of the frame at index 0, which is drawn in the table's
      // first colour. The mask leaves those pixels opaque.
      f.FPixels.assign(area, 0);
      const int64_t written = DecodeGifImage(data, size, info, f.FPixels.data(), f.FWidth);
      if (f.FTransparent) {
        f.FMask.assign(static_cast<size_t>(GifMaskStride(f.FWidth)) * f.FHeight, 0);
        BuildGifMask(info, f.FPixels.data(), f.FWidth, written, f.FMask.data());
      }
      if (f.FDisposal == 3) {
        f.FSavedBitmap.assign(area, 0);
        // The scan's flag is used because FAnyTransparent is still being gathered in this loop and
        // covers only the frames before this one.
        if (scan.AnyTransparent) f.FSavedMask.assign(area, 0);
      }
      // Must stay last: the mask and the transparent colour above are derived from the file's own
      // indexes and table.
      if (ScreenColorBits() == 8) BringFrameOntoDisplayPalette(f);
    }
    FTableBits = std::max(FTableBits, f.FTableBits);
    FAnyTransparent = FAnyTransparent || f.FTransparent;
    FFrames.push_back(std::move(frame));
  }
  // ComposeFrame and DisposeFrame index the surfaces without clipping, so they rely on this size
  // covering each frame's rectangle.
  FWidth = scan.Width;
  FHeight = scan.Height;
  FComposite.clear();
  FCompositeMask.clear();
  if (!scanOnly) {
    if (FFrames.empty()) return TGifError::NoFrames;
    AllocateSurfaces();
  }
  FAnimated = FFrames.size() > 1;
  // Cleared before composing, because ComposeFrame does nothing on an empty picture.
  FEmpty = false;
  ComposeFrame();
  return TGifError::None;
}

// FWidth, FHeight and FAnyTransparent must be final before this call. An empty FCompositeMask is
// how the other methods recognise a picture without transparency.
void TGIFImage::AllocateSurfaces() {
  const size_t area = static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight);
  FComposite.assign(area, 0);                                // black
  if (FAnyTransparent) FCompositeMask.assign(area, 0xFF);    // white: nothing drawn yet
  else FCompositeMask.clear();
  FSurfacesChanged = true;
}

// ---------------------------------------------------------------------------------------------
// Composing

void TGIFImage::ComposeFrame() {
  if (FScanOnly || FEmpty || FFrames.empty()) return;
  TgfFrame& f = Frames(FCurrentFrame);
  if (f.FPixels.empty()) return;  // a frame of width or height 0
  FSurfacesChanged = true;
  const bool withMask = !FCompositeMask.empty();
  // The area under the frame is saved before anything is drawn on it, so that DisposeFrame can put
  // it back. Saving after drawing would preserve the frame itself.
  if (f.FDisposal == 3 && !f.FSavedBitmap.empty()) {
    for (int y = 0; y < f.FHeight; ++y) {
      // With a picture 100 wide and a frame at left 10, top 5, row 2 starts at 7 × 100 + 10 = 710.
      const size_t from = static_cast<size_t>(f.FTop + y) * FWidth + f.FLeft;
      const size_t to = static_cast<size_t>(y) * f.FWidth;
      std::copy_n(&FComposite[from], f.FWidth, &f.FSavedBitmap[to]);
      if (withMask && !f.FSavedMask.empty()) std::copy_n(&FCompositeMask[from], f.FWidth, &f.FSavedMask[to]);
    }
  }
  const int maskStride = GifMaskStride(f.FWidth);
  for (int y = 0; y < f.FHeight; ++y) {
    uint32_t* comp = &FComposite[static_cast<size_t>(f.FTop + y) * FWidth + f.FLeft];
    uint8_t* mask = withMask ? &FCompositeMask[static_cast<size_t>(f.FTop + y) * FWidth + f.FLeft] : nullptr;
    const uint8_t* pixels = &f.FPixels[static_cast<size_t>(y) * f.FWidth];
    if (f.FTransparent) {
      const uint8_t* bits = &f.FMask[static_cast<size_t>(y) * maskStride];
      for (int x = 0; x < f.FWidth; ++x) {
        // Pixel 10 is tested in byte 1 with 0x80 >> 2 = 0x20. A transparent pixel leaves both
        // surfaces alone, so what earlier frames drew there stays visible.
        if (bits[x >> 3] & (0x80 >> (x & 7))) continue;
        comp[x] = f.FColors[pixels[x]];
        if (mask) mask[x] = 0;
      }
    } else {
      for (int x = 0; x < f.FWidth; ++x) comp[x] = f.FColors[pixels[x]];
      if (mask) std::fill_n(mask, f.FWidth, uint8_t{0});
    }
  }
}

// Disposals 0 and 1 leave the surfaces as they are. For disposal 3 the saved area is the one from
// the frame's latest ComposeFrame, so this belongs after that call and before the next frame is
// composed.
void TGIFImage::DisposeFrame(int n) {
  if (FScanOnly || FEmpty || n < 1 || n > FrameCount()) return;
  TgfFrame& f = Frames(n);
  if (f.FPixels.empty()) return;
  FSurfacesChanged = true;
  const bool withMask = !FCompositeMask.empty();
  for (int y = 0; y < f.FHeight; ++y) {
    const size_t at = static_cast<size_t>(f.FTop + y) * FWidth + f.FLeft;
    const size_t saved = static_cast<size_t>(y) * f.FWidth;
    if (f.FDisposal == 2) {
      // Mask and composite are reset together. DrawGif's raster operations need the composite to
      // be black wherever the mask is white; any other colour there would be mixed into the
      // background.
      if (withMask) std::fill_n(&FCompositeMask[at], f.FWidth, uint8_t{0xFF});
      std::fill_n(&FComposite[at], f.FWidth, 0u);
    } else if (f.FDisposal == 3 && !f.FSavedBitmap.empty()) {
      if (withMask && !f.FSavedMask.empty()) std::copy_n(&f.FSavedMask[saved], f.FWidth, &FCompositeMask[at]);
      std::copy_n(&f.FSavedBitmap[saved], f.FWidth, &FComposite[at]);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TGIFImage::SyncSurfaceBitmaps() {
  if (!FSurfacesChanged && FCompositeBitmap) return;
  FCompositeBitmap = BitmapFromPixels(FWidth, FHeight, FComposite.data());
  if (!FCompositeMask.empty()) {
    std::vector<uint32_t> mask(FCompositeMask.size());
    // White has all colour bits set, so SRCAND keeps the destination there in full, and black
    // clears it.
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = FCompositeMask[i] ? 0xFFFFFFu : 0u;
    FCompositeMaskBitmap = BitmapFromPixels(FWidth, FHeight, mask.data());
  } else {
    FCompositeMaskBitmap.reset();
  }
  FSurfacesChanged = false;
}

// The bitmap is replaced when the surfaces have changed, so a caller must not keep the pointer
// across a step of the animation.
TBitmap* TGIFImage::CompositeBitmap() {
  if (FEmpty || FScanOnly || FComposite.empty()) return nullptr;
  SyncSurfaceBitmaps();
  return FCompositeBitmap.get();
}

TBitmap* TGIFImage::CompositeMaskBitmap() {
  if (FEmpty || FScanOnly || FComposite.empty()) return nullptr;
  SyncSurfaceBitmaps();
  return FCompositeMaskBitmap.get();
}

void TGIFImage::DrawGif(TCanvas& canvas, int x, int y, int w, int h) {
  SetDrawRect(x, y, w, h);
  HDC dc = canvas.Handle();
  // This mode drops surplus rows and columns when shrinking. Modes that combine them would blend
  // pixels, and the mask and composite would no longer match.
  SetStretchBltMode(dc, COLORONCOLOR);
  if (!FVisible || FEmpty || FScanOnly || FFrames.empty() || FComposite.empty()) return;
  SyncSurfaceBitmaps();
  HDC composite = &FCompositeBitmap->DC();
  // Frame 1 alone decides. When it is opaque the whole surface is copied, including any black area
  // that no frame has covered.
  if (!Frames(1).FTransparent || !FCompositeMaskBitmap) {
    StretchBlt(dc, x, y, w, h, composite, 0, 0, FWidth, FHeight, SRCCOPY);
    return;
  }
  HDC mask = &FCompositeMaskBitmap->DC();
  const int disposal = Frames(FCurrentFrame).FDisposal;
  if (disposal == 2 || disposal == 3) {
    // For a destination D and composite C the three steps give ((D xor C) and mask) or C. Mask
    // black gives 0 or C = C; mask white with C = 0 gives D unchanged.
    StretchBlt(dc, x, y, w, h, composite, 0, 0, FWidth, FHeight, SRCINVERT);
    StretchBlt(dc, x, y, w, h, mask, 0, 0, FWidth, FHeight, SRCAND);
    StretchBlt(dc, x, y, w, h, composite, 0, 0, FWidth, FHeight, SRCPAINT);
    return;
  }
  // Through the draw buffer, which covers the part of the destination inside the clip and holds
  // the background captured while frame 1 is shown. A buffer made anew, or moved, captures it too.
  TRect clip;
  if (GetClipBox(dc, &clip) == RGN_ERROR) return;
  TRect part;
  if (!IntersectRect(part, clip, TRect{x, y, x + w, y + h})) return;
  bool capture = FCurrentFrame == 1;
  if (!FDrawBuffer || FDrawBuffer->Width() != part.Width() || FDrawBuffer->Height() != part.Height()) {
    FDrawBuffer = std::make_unique<TBitmap>(part.Width(), part.Height());
    capture = true;
  }
  if (part.Left != FBufferRect.Left || part.Top != FBufferRect.Top) capture = true;
  FBufferRect = part;
  HDC buffer = &FDrawBuffer->DC();
  if (capture) BitBlt(buffer, 0, 0, part.Width(), part.Height(), dc, part.Left, part.Top, SRCCOPY);
  // Zero or negative where the clip cuts the picture: x = 10 with part.Left = 30 gives -20. The
  // full w × h stretch is kept, so the visible part scales exactly as it would unclipped.
  const int bx = x - part.Left, by = y - part.Top;
  StretchBlt(buffer, bx, by, w, h, composite, 0, 0, FWidth, FHeight, SRCINVERT);
  StretchBlt(buffer, bx, by, w, h, mask, 0, 0, FWidth, FHeight, SRCAND);
  StretchBlt(buffer, bx, by, w, h, composite, 0, 0, FWidth, FHeight, SRCPAINT);
  // The canvas receives only the finished result, so the intermediate steps never show on it.
  BitBlt(dc, part.Left, part.Top, part.Width(), part.Height(), buffer, 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------------------------------------
// Animation

bool TGIFImage::StepAnimation() {
  if (!FAnimating || FEmpty || FScanOnly) return false;
  const uint32_t now = GetTickCount();
  // Unsigned subtraction stays right when the tick counter wraps: 0x10 - 0xFFFFFFF0 is 32
  // milliseconds.
  if (now - FLastTick < FInterval) return false;
  FLastTick = now;
  // Checked once the last frame's delay has passed. With a loop count of 2, the first arrival
  // raises FIteration to 2 and the second stops, leaving the last frame on show. A count of 0
  // skips the check and plays on.
  if (FLoopCount > 0 && FCurrentFrame == FrameCount()) {
    if (FIteration >= FLoopCount) {
      SetAnimating(false);
      return false;
    }
    ++FIteration;
  }
  bool changed = false;
  if (FSkipFirstTick) {
    FSkipFirstTick = false;
  } else {
    // The old frame is disposed while FCurrentFrame still names it, and only then is the next one
    // drawn over the result.
    DisposeFrame(FCurrentFrame);
    FCurrentFrame = FCurrentFrame >= FrameCount() ? 1 : FCurrentFrame + 1;
    ComposeFrame();
    changed = true;
  }
  // FSpeed is a percentage: a delay of 100 ms at speed 200 gives 50 ms. A delay of 0 becomes 1 ms.
  FInterval = static_cast<uint32_t>(std::max(MulDiv(Frames(FCurrentFrame).FDelay, 100, FSpeed), 1));
  return changed;
}

// Starting or stopping counts the loops from 1 again but keeps the current frame. Asking for the
// state it already has changes nothing, so the loop count is not restarted.
void TGIFImage::SetAnimating(bool on) {
  if (FAnimating == on) return;
  FAnimating = on;
  FIteration = 1;
  if (on && FrameCount() > 1) {
    FInterval = static_cast<uint32_t>(std::max(Frames(FCurrentFrame).FDelay * 100 / FSpeed, 1));
    FLastTick = GetTickCount();
  }
}

// Jumps straight to the frame: the current one is disposed and the new one drawn, without
// composing those in between. The delay already running is not restarted.
void TGIFImage::SetFrameIndex(int n) {
  if (n == FCurrentFrame || FFrames.empty()) return;
  DisposeFrame(FCurrentFrame);
  FCurrentFrame = n > FrameCount() ? 1 : n < 1 ? FrameCount() : n;
  ComposeFrame();
}

// ---------------------------------------------------------------------------------------------
// Copies

std::unique_ptr<TGIFImage> TGIFImage::CloneGif(const TGIFImage& source) {
  // Cached bitmaps and the source's surfaces are not carried over; the copy composes its own from
  // frame 1, whichever frame the source is showing.
  auto copy = std::make_unique<TGIFImage>();
  TGIFImage& g = *copy;
  g.FAnimated = source.FAnimated;
  g.FEmpty = source.FEmpty;
  g.FWidth = source.FWidth;
  g.FHeight = source.FHeight;
  g.FLoopCount = source.FLoopCount;
  g.FSpeed = source.FSpeed;
  g.FAnyTransparent = source.FAnyTransparent;
  g.FVisible = source.FVisible;
  g.FTableBits = source.FTableBits;
  g.FIsCopy = true;
  g.FSkipFirstTick = false;  // a copy's first due step advances
  for (const auto& f : source.FFrames) {
    auto frame = std::make_unique<TgfFrame>(*f);
    // The frame's copy constructor duplicates the pixel buffers but also copies the raw owner
    // pointer, which would still name the source.
    frame->FOwner = &g;
    frame->FComment.clear();
    frame->FOwnPalette = false;
    g.FFrames.push_back(std::move(frame));
  }
  // Needs the size and FAnyTransparent copied above, and must come before ComposeFrame, which
  // writes into these surfaces.
  if (!g.FEmpty) g.AllocateSurfaces();
  g.FCurrentFrame = 1;
  g.FIteration = 1;
  g.ComposeFrame();
  return copy;
}

// ---------------------------------------------------------------------------------------------
// Frame 1 as bitmaps

TBitmap* TGIFImage::FirstFrameBitmap() {
  if (FEmpty || FScanOnly || FFrames.empty()) return nullptr;
  // Built from the frame's own pixels, not from the composite, so the result does not depend on
  // how far the animation has run.
  if (!FFirstBitmap) {
    const TgfFrame& f = Frames(1);
    FFirstBitmap = MakeBitmap(f.FWidth, f.FHeight, [&](int x, int y) { return f.ColorAt(x, y); });
  }
  return FFirstBitmap.get();
}

TBitmap* TGIFImage::FirstFrameMask() {
  if (FEmpty || FScanOnly || FFrames.empty() || !FAnyTransparent) return nullptr;
  if (!FFirstMask) {
    const TgfFrame& f = Frames(1);
    if (f.FTransparent)
      FFirstMask = MakeBitmap(f.FWidth, f.FHeight,
                              [&](int x, int y) { return f.IsTransparentAt(x, y) ? 0xFFFFFFu : 0u; });
    else
      FFirstMask = std::make_unique<TBitmap>();
  }
  return FFirstMask.get();
}

TBitmap* TGIFImage::StillBitmap() {
  if (FEmpty || FScanOnly || FFrames.empty()) return nullptr;
  const TgfFrame& f = Frames(1);
  const uint32_t background =
      (uint32_t{f.FTransparentColor[0]} << 16) | (uint32_t{f.FTransparentColor[1]} << 8) | f.FTransparentColor[2];
  // Frame 1 at its own place inside a bitmap of its own size; a new bitmap is white. Made once,
  // drawn again on every call.
  if (!FStillBitmap) FStillBitmap = std::make_unique<TBitmap>();
  // Assigning into the same object keeps pointers from earlier calls valid.
  FStillBitmap->Assign(*MakeBitmap(f.FWidth, f.FHeight, [&](int x, int y) -> uint32_t {
    // The bitmap has the frame's size, not the picture's, so an offset cuts the frame: at left 10
    // and width 50, columns 10 to 49 show the frame's first 40, and columns 0 to 9 are filler.
    const int fx = x - f.FLeft, fy = y - f.FTop;
    const bool inside = fx >= 0 && fy >= 0 && fx < f.FWidth && fy < f.FHeight;
    if (f.FTransparent) return inside && !f.IsTransparentAt(fx, fy) ? f.ColorAt(fx, fy) : background;
    return inside ? f.ColorAt(fx, fy) : 0xFFFFFFu;
  }));
  return FStillBitmap.get();
}

// ---------------------------------------------------------------------------------------------
// Loaders

std::unique_ptr<TGIFImage> LoadGifFromStream(bool& nonAnimated, const std::string& stream) {
  auto gif = std::make_unique<TGIFImage>();
  if (gif->Load(stream, nonAnimated) != TGifError::None) return nullptr;
  return gif;
}

std::unique_ptr<TGIFImage> LoadGifFromFile(const std::string& fileName, bool& nonAnimated) {
  // Set before the file is read, so the caller has a defined value even when reading fails.
  nonAnimated = true;
  std::string bytes;
  if (!ReadFileBytes(fileName, bytes)) return nullptr;
  return LoadGifFromStream(nonAnimated, bytes);
}
