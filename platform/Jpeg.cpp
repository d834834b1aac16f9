// JPEG reading through the JPEG library. The library reports fatal errors by calling a handler
// that must not return; ours jumps back to the call that started the library, so a broken picture
// is an exception of ours and never ends the process.
#include "platform/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "platform/GraphicsQt.h"
#include "platform/SysUtils.h"

namespace {

// Manager must stay the first member: the library sees only a pointer to it, and JumpOnError casts
// that pointer back to the whole struct to reach Jump.
struct ErrorManager {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

extern "C" void JumpOnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->Jump, 1); }
extern "C" void NoMessage(j_common_ptr) {}
// Replacing emit_message also drops the library's own counting of warnings, so damage it can read
// past neither prints nor stops the decoding.
extern "C" void NoEmit(j_common_ptr, int) {}

// The library's working memory is bounded as pictures are.
constexpr long MaxLibraryMemory = 1L << 29;

struct Request {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  bool HeaderOnly = false;
  bool EightBit = false;
  const TColorTable* Palette = nullptr;
};

// The pointers belong to the caller and may stay null for a header-only request, which returns
// before any of them is used.
struct Result {
  int Width = 0, Height = 0;
  bool Grayscale = false;
  bool Cmyk = false;
  QImage* Image = nullptr;   // filled when decoding
  TColorTable* Colors = nullptr;
  std::vector<uint8_t>* Row = nullptr;  // one row of samples for 8-bit and CMYK output
};

// Runs the library over the bytes. Only plain data lives in this frame across the jump: the image
// and buffers it fills belong to the caller. Answers false on any error of the library.
bool RunLibrary(const Request& request, Result& result) {
  jpeg_decompress_struct info;
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.Manager);
  errors.Manager.error_exit = JumpOnError;
  errors.Manager.output_message = NoMessage;
  errors.Manager.emit_message = NoEmit;
  // setjmp answers 0 when first called and 1 when JumpOnError lands here. It comes before the
  // first library call that can fail, since a jump needs a filled Jump.
  if (setjmp(errors.Jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  // The memory manager exists only once the decompressor is created, so the bound (512 MiB) can't
  // be set earlier.
  info.mem->max_memory_to_use = MaxLibraryMemory;
  // The library reads straight from the caller's bytes without copying them, so they must outlive
  // this call.
  jpeg_mem_src(&info, request.Data, static_cast<unsigned long>(request.Size));
  jpeg_read_header(&info, TRUE);
  result.Width = static_cast<int>(info.image_width);
  result.Height = static_cast<int>(info.image_height);
  result.Grayscale = info.num_components == 1;
  result.Cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  const long long w = info.image_width, h = info.image_height;
  // Both kinds of request stop here for an empty or oversized picture, before rows are decoded. A
  // header-only request succeeds only within the same limits, so LoadFromStream refuses what
  // Decode could not handle.
  if (request.HeaderOnly || w <= 0 || h <= 0 || PixelBytesAbove(w, h, MaxPictureBytes)) {
    jpeg_destroy_decompress(&info);
    return request.HeaderOnly && w > 0 && h > 0 && !PixelBytesAbove(w, h, MaxPictureBytes);
  }

  // CMYK wins over a request for 8 bits; Decode repeats this condition when it picks the bitmap's
  // format, and the two must agree.
  const bool quantise = request.EightBit && !result.Cmyk;
  if (result.Cmyk) {
    info.out_color_space = JCS_CMYK;
  } else if (quantise) {
    info.out_color_space = result.Grayscale ? JCS_GRAYSCALE : JCS_RGB;
    info.quantize_colors = TRUE;
    info.dither_mode = JDITHER_FS;
    const TColorTable* palette = request.Palette;
    if (!result.Grayscale && palette != nullptr && !palette->empty()) {
      int n = static_cast<int>(std::min<size_t>(palette->size(), 256));
      // Three rows of n samples, indexed by channel first and colour second, as the library lays
      // out a colormap. It comes from the image pool, so the library frees it.
      JSAMPARRAY map = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, n, 3);
      for (int i = 0; i < n; ++i) {
        int32_t c = DrawColor((*palette)[i]);
        map[0][i] = static_cast<JSAMPLE>(GetRValue(c));
        map[1][i] = static_cast<JSAMPLE>(GetGValue(c));
        map[2][i] = static_cast<JSAMPLE>(GetBValue(c));
      }
      // A colormap given before jpeg_start_decompress is used as it stands; otherwise the library
      // builds its own there.
      info.colormap = map;
      info.actual_number_of_colors = n;
    } else {
      info.desired_number_of_colors = 236;
    }
  } else {
    info.out_color_space = JCS_EXT_BGRX;  // the byte order of RGB32 rows
  }
  jpeg_start_decompress(&info);
  if (quantise) {
    // The colormap is read back only after the start, when a table chosen by the library exists
    // too. A grey one has a single channel row, so its value serves for all three.
    result.Colors->clear();
    for (int i = 0; i < info.actual_number_of_colors; ++i) {
      int r = info.colormap[0][i];
      int g = info.out_color_components == 1 ? r : info.colormap[1][i];
      int b = info.out_color_components == 1 ? r : info.colormap[2][i];
      result.Colors->push_back(RGB(r, g, b));
    }
  }
  // One byte a pixel for palette indices and four for CMYK: a row 100 pixels wide takes 100 or 400
  // bytes.
  if (quantise || result.Cmyk) result.Row->resize(static_cast<size_t>(info.output_width) * info.output_components);
  while (info.output_scanline < info.output_height) {
    int y = static_cast<int>(info.output_scanline);
    auto* out = reinterpret_cast<QRgb*>(result.Image->scanLine(y));
    if (!quantise && !result.Cmyk) {
      JSAMPROW row = reinterpret_cast<JSAMPROW>(out);
      jpeg_read_scanlines(&info, &row, 1);
      // The library leaves the fourth byte of BGRX undefined, so it is set to opaque.
      for (JDIMENSION x = 0; x < info.output_width; ++x) out[x] |= 0xFF000000u;
      continue;
    }
    JSAMPROW row = result.Row->data();
    jpeg_read_scanlines(&info, &row, 1);
    for (JDIMENSION x = 0; x < info.output_width; ++x) {
      if (result.Cmyk) {
        // Adobe writes inverted CMYK: each channel times black gives the colour.
        const uint8_t* p = &(*result.Row)[x * 4];
        // Samples 200, 100, 50 with black 128 give 100, 50, 25.
        out[x] = qRgb(p[0] * p[3] / 255, p[1] * p[3] / 255, p[2] * p[3] / 255);
      } else {
        // The image stays RGB32 even for 8 bits: each index is written as its colour, and the
        // table travels separately in Colors.
        unsigned index = (*result.Row)[x];
        TColor c = index < result.Colors->size() ? (*result.Colors)[index] : clBlack;
        out[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
      }
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

[[noreturn]] void NotAJpeg() { throw EInvalidGraphic("JPEG error"); }

}  // namespace

// The old picture is dropped first and the fields are set only after the header is read, so a
// throw leaves no mixture of two pictures. Pixel format and palette are kept from one load to the
// next.
void TJPEGImage::LoadFromStream(const std::string& bytes) {
  FBytes.clear();
  FWidth = FHeight = 0;
  FGrayscale = false;
  Request request;
  request.Data = reinterpret_cast<const uint8_t*>(bytes.data());
  request.Size = bytes.size();
  request.HeaderOnly = true;
  Result result;
  if (bytes.size() < 4 || !RunLibrary(request, result)) NotAJpeg();
  FBytes = bytes;
  FWidth = result.Width;
  FHeight = result.Height;
  FGrayscale = result.Grayscale;
}

void TJPEGImage::LoadFromFile(const std::string& fileName) {
  std::string bytes;
  // An unreadable file throws before LoadFromStream runs, so the picture loaded earlier survives.
  if (!ReadFileBytes(fileName, bytes)) throw EFOpenError("Cannot open file \"" + fileName + "\"");
  LoadFromStream(bytes);
}

// Nothing is cached: each call decodes the kept bytes again, with the pixel format and palette set
// at that moment.
std::unique_ptr<TBitmap> TJPEGImage::Decode() const {
  if (FBytes.empty()) NotAJpeg();
  EnsureGuiApplication();
  // The size comes from the header read at loading; RunLibrary writes its rows into this image
  // without checking them against its size.
  QImage image(FWidth, FHeight, QImage::Format_RGB32);
  if (image.isNull()) throw EOutOfResources("Out of Resources");
  image.fill(Qt::black);
  TColorTable colors;
  std::vector<uint8_t> row;
  Request request;
  request.Data = reinterpret_cast<const uint8_t*>(FBytes.data());
  request.Size = FBytes.size();
  request.EightBit = FPixelFormat == jf8Bit;
  request.Palette = &FPalette;
  Result result;
  result.Image = &image;
  result.Colors = &colors;
  result.Row = &row;
  if (!RunLibrary(request, result) || result.Width != FWidth || result.Height != FHeight) NotAJpeg();
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->Internal().Image = std::move(image);
  bitmap->SetHandleType(bmDIB);
  if (request.EightBit && !result.Cmyk) {
    bitmap->SetPixelFormat(pf8bit);
    bitmap->SetPalette(std::move(colors));
  } else {
    bitmap->SetPixelFormat(pf24bit);
  }
  return bitmap;
}
