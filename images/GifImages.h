// GIF pictures: scanning a file's blocks, preparing and LZW-decoding each frame into colour-index
// rows, and the decoded picture (TGIFImage) that composes, disposes and animates its frames.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Types.h"

class TBitmap;
class TCanvas;

// ---------------------------------------------------------------------------------------------
// Limits and failures

constexpr int GifMaxFrames = 256;
// A picture whose logical size (widened over every frame) covers more pixels than this is not
// loaded; frames stop being added once their summed area passes GifMaxFrameArea. Together they
// keep a few bytes of header from asking for gigabytes.
constexpr int64_t GifMaxPictureArea = 16 * 1024 * 1024;
constexpr int64_t GifMaxFrameArea = 4 * GifMaxPictureArea;
constexpr int GifMaxCodeSize = 11;  // a larger minimum code size does not fit the 4096-entry tables

// The message every corrupt picture fails with.
extern const char* const CorruptGifMessage;  // "Corrupt GIF Image"

enum class TGifError {
  None,
  NotGif,        // the data does not start with "GIF" or is shorter than the header
  NoFrames,      // no image block could be read
  TooLarge,      // the logical size passes GifMaxPictureArea
  CorruptImage,  // a code chain longer than the decoder's stack, or a minimum code size above 11
};
// A short text for a failure, for tools and diagnostics.
const char* GifErrorText(TGifError error);

// The failure an image's LZW data raises.
class EGifCorrupt : public EInvalidGraphic {
 public:
  EGifCorrupt() : EInvalidGraphic(CorruptGifMessage) {}
};

// ---------------------------------------------------------------------------------------------
// Scanning and decoding (no drawing; usable on bytes in memory alone)

// One image block as the scan found it, with the graphic control extension that came before it.
struct TGifFrameInfo {
  int Left = 0, Top = 0, Width = 0, Height = 0;  // words of the image descriptor
  bool LocalTable = false;
  int TableBits = 0;      // bits of the local table (1..8); 0 without one
  bool Interlaced = false;
  bool Transparent = false;
  uint8_t TransparentIndex = 0;
  int Delay = 0;          // milliseconds: the stored hundredths times 10
  uint8_t Disposal = 0;   // 0..3; stored values 4..7 count as 2
  int StoredDisposal = 0; // the three bits as stored, 0..7
  size_t TableOffset = 0; // offset of the local table's bytes in the data
  size_t DataOffset = 0;  // offset of the image's code-size byte in the data
  std::string Comment;    // the comment extension met before the image
};

// The headers of a whole file.
struct TGifScan {
  int ScreenWidth = 0, ScreenHeight = 0;  // the logical screen descriptor's words
  int Width = 0, Height = 0;              // widened to cover every frame
  int TableBits = 0;                      // the largest table met (global or local); 0 without any
  bool GlobalTable = false;
  std::array<uint8_t, 768> GlobalColors{};  // red, green, blue; zero where the file has none
  int LoopCount = 1;                      // from a NETSCAPE2.0 block; 0 plays for ever
  bool AnyTransparent = false;
  std::vector<TGifFrameInfo> Frames;
};

// Walks the blocks of a GIF file: the screen descriptor, the global table, every extension and
// the descriptor of every image (at most GifMaxFrames, and no more once GifMaxFrameArea is
// passed). A headers-only scan skips zero bytes that follow an image's terminator; a scan for
// decoding stops at them (so it can count fewer frames). Never reads past the end of the data;
// an image cut off inside its descriptor or colour table is not counted.
TGifError ScanGif(const uint8_t* data, size_t size, bool headersOnly, TGifScan& scan);

// The frame's colour table as drawn: 256 colours 0x00RRGGBB, black past the table's entries.
// A frame without its own table uses the global one.
std::array<uint32_t, 256> GifFrameColors(const uint8_t* data, size_t size, const TGifScan& scan,
                                         const TGifFrameInfo& frame);

// LZW-decodes one image into Height rows of Width colour indexes, row r at pixels + r × stride,
// in interlaced order when the frame is interlaced. Rows that the data never reaches keep what the
// buffer held. Answers the number of pixels written (in decoding order) and raises EGifCorrupt on
// a code chain longer than 4096 or a minimum code size above 11. A frame of width or height 0
// writes nothing. Reads only inside data[0..size).
int64_t DecodeGifImage(const uint8_t* data, size_t size, const TGifFrameInfo& frame,
                       uint8_t* pixels, ptrdiff_t stride);

// The mask rows of a transparent frame: 1 bit per pixel, most significant bit first, rows of
// ((Width + 31) / 32) × 4 bytes, a set bit where a pixel that the decoder wrote has the
// transparent index (the pixels it never reached stay opaque).
int GifMaskStride(int width);
void BuildGifMask(const TGifFrameInfo& frame, const uint8_t* pixels, ptrdiff_t stride,
                  int64_t written, uint8_t* mask);

// ---------------------------------------------------------------------------------------------
// The decoded picture

class TGIFImage;

// One frame: its place in the logical screen, its timing and disposal, and its pixels as colour
// indexes with the colours they stand for and, when it has a transparent colour, its mask.
class TgfFrame {
 public:
  explicit TgfFrame(TGIFImage* owner) : FOwner(owner) {}

  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  int FTableBits = 0;
  int FDelay = 0;
  uint8_t FDisposal = 0;
  int FStoredDisposal = 0;
  bool FLocalTable = false;
  bool FInterlaced = false;
  bool FTransparent = false;
  uint8_t FTransparentIndex = 0;
  std::array<uint8_t, 3> FTransparentColor{};  // red, green, blue
  std::array<uint32_t, 256> FColors{};          // 0x00RRGGBB of each index
  std::vector<uint8_t> FPixels;                 // FHeight rows of FWidth indexes
  std::vector<uint8_t> FMask;                   // transparent frames: GifMaskStride rows, set = transparent
  std::vector<uint32_t> FSavedBitmap;           // disposal 3: the composite under the frame
  std::vector<uint8_t> FSavedMask;
  std::string FComment;
  bool FOwnPalette = false;
  TGIFImage* FOwner;

  // The frame's pixel at (x, y) of the frame: true when it is transparent.
  bool IsTransparentAt(int x, int y) const {
    return FTransparent && (FMask[static_cast<size_t>(y) * GifMaskStride(FWidth) + (x >> 3)] & (0x80 >> (x & 7)));
  }
  // The drawn colour at (x, y) of the frame: black where it is transparent.
  uint32_t ColorAt(int x, int y) const {
    return IsTransparentAt(x, y) ? 0 : FColors[FPixels[static_cast<size_t>(y) * FWidth + x]];
  }
};

// A decoded GIF picture: the logical size, up to 256 frames, the loop count and the two surfaces
// of the logical size on which the animation composes them: the composite (0x00RRGGBB) and its
// mask (0xFF where nothing opaque has been drawn yet, 0 where something has).
class TGIFImage : public TObject {
 public:
  TGIFImage();
  ~TGIFImage() override;
  TGIFImage(const TGIFImage&) = delete;
  TGIFImage& operator=(const TGIFImage&) = delete;

  // Decodes a whole file: a headers-only scan, then the decoding pass that decodes every frame.
  // On failure the picture is left empty and the failure answered. nonAnimated tells the caller,
  // after the scan, whether the picture has one frame (or none).
  TGifError Load(const uint8_t* data, size_t size, bool& nonAnimated);
  TGifError Load(const std::string& bytes, bool& nonAnimated) {
    return Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nonAnimated);
  }

  // A new, independent picture with the frames of source, at its first frame, not animating.
  static std::unique_ptr<TGIFImage> CloneGif(const TGIFImage& source);

  bool Empty() const { return FEmpty; }
  bool Animated() const { return FAnimated; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int FrameCount() const { return static_cast<int>(FFrames.size()); }
  TgfFrame& Frames(int n) { return *FFrames.at(static_cast<size_t>(n - 1)); }  // from 1
  const TgfFrame& Frames(int n) const { return *FFrames.at(static_cast<size_t>(n - 1)); }
  int LoopCount() const { return FLoopCount; }
  int TableBits() const { return FTableBits; }
  bool AnyTransparent() const { return FAnyTransparent; }
  int CurrentFrame() const { return FCurrentFrame; }
  int Iteration() const { return FIteration; }
  bool Animating() const { return FAnimating; }
  int Interval() const { return static_cast<int>(FInterval); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool on) { FVisible = on; }
  bool OwnPalette() const { return FOwnPalette; }
  bool IsCopy() const { return FIsCopy; }
  // Set by the engine when it draws the picture, cleared before each paint: the animation timer
  // steps only the pictures drawn in the latest paint.
  bool Drawn() const { return FDrawn; }
  void SetDrawn(bool on) { FDrawn = on; }

  // The composed surfaces, FWidth × FHeight, rows top first.
  const std::vector<uint32_t>& Composite() const { return FComposite; }
  const std::vector<uint8_t>& CompositeMask() const { return FCompositeMask; }  // empty without transparency

  // The composed surfaces as bitmaps: the composite, and its mask (white where nothing opaque
  // has been drawn yet; nothing without transparency). Owned by the picture, remade after it changes.
  TBitmap* CompositeBitmap();
  TBitmap* CompositeMaskBitmap();

  // Draws the current frame onto the composite surfaces.
  void ComposeFrame();
  // Applies frame n's disposal on the composite surfaces.
  void DisposeFrame(int n);
  // One step of the animation timer: when the current frame's delay has passed, shows the next
  // frame (or stops once the loop count is used up). True when the picture changed, so the
  // caller repaints DrawRect().
  bool StepAnimation();
  void SetAnimating(bool on);
  // Shows frame n: 1 when n is past the last frame, the last frame when n is below 1.
  void SetFrameIndex(int n);

  // Draws the composed picture stretched into (x, y, w, h) of the canvas: opaque when frame 1 is
  // opaque, else only what is opaque in the composite mask over what the canvas holds (through a
  // buffer of the part inside the canvas's clip while the current frame keeps what lies under it).
  void DrawGif(TCanvas& canvas, int x, int y, int w, int h);

  // The rectangle of the last DrawGif call.
  TRect DrawRect() const { return TRect{FDrawLeft, FDrawTop, FDrawLeft + FDrawWidth, FDrawTop + FDrawHeight}; }
  void SetDrawRect(int x, int y, int w, int h) {
    FDrawLeft = x;
    FDrawTop = y;
    FDrawWidth = w;
    FDrawHeight = h;
  }

  // Frame 1 alone, made once and kept: its bitmap (black where transparent), its mask (white
  // where transparent; nothing when no frame is transparent, an empty bitmap when frame 1 is
  // opaque), and the still bitmap (frame 1 flattened onto its transparent colour, at frame 1's
  // size with frame 1 drawn at its own place). Nothing while the picture is empty.
  TBitmap* FirstFrameBitmap();
  TBitmap* FirstFrameMask();
  TBitmap* StillBitmap();

 private:
  void ClearFrames();
  void ReleaseGif();
  TGifError Parse(const uint8_t* data, size_t size, bool scanOnly);
  void AllocateSurfaces();
  // Makes the bitmaps that DrawGif blits from match the composed surfaces.
  void SyncSurfaceBitmaps();

  bool FAnimated = false;
  int FCurrentFrame = 1;
  bool FEmpty = true;
  int FWidth = 0, FHeight = 0;
  int FLoopCount = 1;
  int FSpeed = 100;
  bool FAnyTransparent = false;
  bool FVisible = true;
  int FTableBits = 0;
  bool FAnimating = false;
  bool FOwnPalette = false;
  int FDrawTop = 0, FDrawLeft = 0, FDrawHeight = 0, FDrawWidth = 0;
  std::vector<std::unique_ptr<TgfFrame>> FFrames;
  int FIteration = 1;
  bool FSkipFirstTick = false;
  bool FScanOnly = false;
  uint32_t FLastTick = 0, FInterval = 0;
  bool FDrawn = false;
  bool FIsCopy = false;
  std::vector<uint32_t> FComposite;
  std::vector<uint8_t> FCompositeMask;
  std::unique_ptr<TBitmap> FStillBitmap, FFirstBitmap, FFirstMask;
  // The composed surfaces as bitmaps, remade after the surfaces change; the draw buffer with the
  // destination part it covers.
  std::unique_ptr<TBitmap> FCompositeBitmap, FCompositeMaskBitmap, FDrawBuffer;
  bool FSurfacesChanged = true;
  TRect FBufferRect;
};

// The loaders of the engine's picture reading: a decoded picture, or nothing when the bytes are
// no GIF or the picture is broken. nonAnimated tells whether it has a single frame.
std::unique_ptr<TGIFImage> LoadGifFromStream(bool& nonAnimated, const std::string& stream);
std::unique_ptr<TGIFImage> LoadGifFromFile(const std::string& fileName, bool& nonAnimated);
