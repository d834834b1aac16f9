// Writes the program's icon and the pictures of the sample documentation set: GIF (one animated,
// one transparent), BMP and JPEG files drawn in code, so that every picture the project ships is
// its own. Usage: vandrel-samplepictures ICON.png SAMPLESET-PICTURES-FOLDER
#include <cstdio>
#include <cstdint>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "app/Pictures.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "tests/images/GifWriter.h"

namespace {

// A colour without alpha. WriteGif uses it as a map key, so the order compares R, then G, then B,
// and two pixels share a palette entry exactly when all three bytes match.
struct Rgb {
  uint8_t R, G, B;
  bool operator<(const Rgb& o) const { return std::tie(R, G, B) < std::tie(o.R, o.G, o.B); }
  bool operator==(const Rgb& o) const { return R == o.R && G == o.G && B == o.B; }
};

// The BMP, GIF and JPEG writers all read pixels through here. ColorToRGB runs first because the
// byte extractors need a plain colour value.
Rgb PixelOf(TBitmap& b, int x, int y) {
  int32_t c = ColorToRGB(b.Canvas().Pixels(x, y));
  return Rgb{GetRValue(c), GetGValue(c), GetBValue(c)};
}

// Low byte first, as BMP headers need; bits above the sixteenth are dropped. Put32 builds on this,
// so 54 becomes the bytes 36 00 00 00 in hex.
void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, unsigned v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A failed open leaves the stream in a failed state and the write then does nothing, so the single
// test after it covers both cases.
bool WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
  if (!out) std::fprintf(stderr, "cannot write %s\n", name.c_str());
  return static_cast<bool>(out);
}

// A 24-bit bottom-up BMP.
bool WriteBmp(TBitmap& b, const std::string& name) {
  int w = b.Width(), h = b.Height();
  // BMP rows are padded to a multiple of four bytes. A width of 5 gives 15 bytes of colour, and
  // (15 + 3) / 4 * 4 = 16, so one zero byte follows each row.
  int row = (w * 3 + 3) / 4 * 4;
  std::string s = "BM";
  // 54 is the 14-byte file header plus the 40-byte info header; the pixel data starts right behind
  // them.
  Put32(s, 54 + row * h);
  Put32(s, 0);
  Put32(s, 54);
  Put32(s, 40);
  Put32(s, w);
  Put32(s, h);
  Put16(s, 1);
  Put16(s, 24);
  Put32(s, 0);
  Put32(s, row * h);
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, 0);
  Put32(s, 0);
  // The positive height in the header means that the bottom row is stored first, so this loop must
  // run upwards.
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      Rgb p = PixelOf(b, x, y);
      s += static_cast<char>(p.B);
      s += static_cast<char>(p.G);
      s += static_cast<char>(p.R);
    }
    s.append(static_cast<size_t>(row - w * 3), '\0');
  }
  return WriteFile(name, s);
}

// A GIF of one or more frames of the same size sharing one global colour table; transparent, when
// given, is the colour left out; delay in hundredths of a second; loops for ever when animated.
bool WriteGif(std::vector<TBitmap*> frames, const std::string& name, int delay, const Rgb* transparent) {
  gifwriter::Picture picture;
  picture.Width = frames[0]->Width();
  picture.Height = frames[0]->Height();
  // Maps each colour to its place in GlobalColors, numbered by first appearance. It lives across
  // the frames, so a colour keeps one index in all of them.
  std::map<Rgb, int> index;
  for (TBitmap* f : frames) {
    gifwriter::Frame frame;
    frame.Width = picture.Width;
    frame.Height = picture.Height;
    for (int y = 0; y < frame.Height; ++y)
      for (int x = 0; x < frame.Width; ++x) {
        Rgb p = PixelOf(*f, x, y);
        auto it = index.find(p);
        if (it == index.end()) {
          // Pixels are stored as one-byte indexes, so a 257th colour cannot be expressed; the
          // function gives up before anything is written.
          if (picture.GlobalColors.size() >= 256) {
            std::fprintf(stderr, "%s: more than 256 colours\n", name.c_str());
            return false;
          }
          it = index.emplace(p, static_cast<int>(picture.GlobalColors.size())).first;
          picture.GlobalColors.push_back(static_cast<uint32_t>(p.R) << 16 | static_cast<uint32_t>(p.G) << 8 | p.B);
        }
        frame.Pixels.push_back(static_cast<uint8_t>(it->second));
      }
    frame.Control = true;
    if (frames.size() > 1) {
      frame.Disposal = 2;
      frame.Delay = delay;
    }
    // The count test comes first because index[] would insert a missing colour with index 0 and
    // make an unrelated colour transparent.
    if (transparent && index.count(*transparent)) {
      frame.Transparent = true;
      frame.TransparentIndex = static_cast<uint8_t>(index[*transparent]);
    }
    picture.Frames.push_back(std::move(frame));
  }
  // Finds the smallest table size, as a power of two, that holds the colours, with at least one
  // bit: 5 colours pass 2 and 4 and stop at 8, giving 3 bits.
  picture.GlobalBits = 1;
  while ((1u << picture.GlobalBits) < picture.GlobalColors.size()) ++picture.GlobalBits;
  if (frames.size() > 1) picture.LoopCount = 0;
  return WriteFile(name, gifwriter::Write(picture));
}

bool WriteJpeg(TBitmap& b, const std::string& name) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  // The error handler must be in place before jpeg_create_compress, which may already report
  // through it.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = static_cast<JDIMENSION>(b.Width());
  cinfo.image_height = static_cast<JDIMENSION>(b.Height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set before; the quality comes after,
  // since the defaults would overwrite it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 85, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(b.Width()) * 3);
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      Rgb p = PixelOf(b, x, y);
      row[static_cast<size_t>(x) * 3] = p.R;
      row[static_cast<size_t>(x) * 3 + 1] = p.G;
      row[static_cast<size_t>(x) * 3 + 2] = p.B;
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // Closing flushes what stdio still buffers, so its result is part of whether the file was
  // written.
  return std::fclose(f) == 0;
}

// Leaves the brush solid and in this colour. Later Ellipse and Polygon calls set only a colour and
// rely on that style.
void Fill(TCanvas& c, TColor color, const TRect& r) {
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(color);
  c.FillRect(r);
}

// The landscape of the JPEG: a sky and hills in smooth shades, which JPEG keeps well.
void DrawLandscape(TBitmap& b) {
  b.SetSize(240, 140);
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < 240; ++x) {
      // Ridge heights per column, with y growing downwards: hill1 swings between 72 and 108, hill2
      // between 98 and 122. The ranges overlap, so hill2 is tested first and hides hill1 where
      // they cross.
      double hill1 = 90 + 18 * std::sin(x / 30.0), hill2 = 110 + 12 * std::sin(x / 17.0 + 1);
      int r, g, bl;
      if (y > hill2) {
        r = 40; g = 120 + (y - 110) ; bl = 40;
      } else if (y > hill1) {
        r = 70; g = 150; bl = 70 + (x % 40);
      } else {
        r = 120 + y / 2; g = 170 + y / 3; bl = 250 - y / 4;
      }
      double dx = x - 190, dy = y - 30;
      // A disc of radius 15 (225 is its square) around (190, 30), wholly above the highest ridge
      // at 72.
      if (dx * dx + dy * dy < 225) { r = 255; g = 220; bl = 80; }
      b.Canvas().SetPixels(x, y, RGB(std::min(r, 255), std::min(g, 255), std::min(bl, 255)));
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vandrel-samplepictures ICON.png PICTURES-FOLDER\n");
    return 2;
  }
  EnsureWidgetApplication();
  const std::string dir = std::string(argv[2]) + "/";
  // Gathers the results with &=, so one failed picture does not stop the others but still makes
  // the exit status 1.
  bool ok = true;

  TBitmap icon;
  DrawProgramIcon(icon, 48);
  ok &= icon.SaveToPNG(argv[1]);

  // The toolbar's pictures, one BMP each, for the help page.
  for (int i = 0; i < ToolbarPictureCount; ++i) {
    TBitmap b(16, 16);
    DrawToolbarPicture(i, b);
    // The page shows them on white.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (ColorToRGB(b.Canvas().Pixels(x, y)) == ColorToRGB(clFuchsia)) b.Canvas().SetPixels(x, y, clWhite);
    ok &= WriteBmp(b, dir + "button" + std::to_string(i) + ".bmp");
  }

  // An animated GIF: a ball rolling along a track, eight frames.
  std::vector<std::unique_ptr<TBitmap>> frames;
  // Borrowed pointers for WriteGif; frames owns the bitmaps and must outlive that call. Moving a
  // unique_ptr leaves its bitmap where it is.
  std::vector<TBitmap*> raw;
  for (int f = 0; f < 8; ++f) {
    auto b = std::make_unique<TBitmap>(96, 32);
    TCanvas& c = b->Canvas();
    Fill(c, 0xF0F0FF, Rect(0, 0, 96, 32));
    Fill(c, 0x808080, Rect(0, 26, 96, 28));
    c.Brush().SetColor(0x2040E0);
    c.Pen().SetColor(0x102080);
    // The ball starts at 4 and moves 10 pixels a frame; in the last one it spans 74 to 94, still
    // inside the 96.
    int x = 4 + f * 10;
    c.Ellipse(x, 6, x + 20, 26);
    Fill(c, clWhite, Rect(x + 5, 10, x + 9, 14));
    raw.push_back(b.get());
    frames.push_back(std::move(b));
  }
  ok &= WriteGif(raw, dir + "rolling.gif", 12, nullptr);

  // A transparent GIF: a star on a ground colour that is left out.
  TBitmap star(32, 32);
  {
    TCanvas& c = star.Canvas();
    Fill(c, clFuchsia, Rect(0, 0, 32, 32));
    std::vector<TPoint> pts;
    for (int i = 0; i < 10; ++i) {
      // Ten points 36 degrees apart from the top, alternating between radius 15 and 6.5: the first
      // is (16, 1), the second (20, 11).
      double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 6.5 : 15;
      pts.push_back(Point(16 + static_cast<int>(std::lround(r * std::cos(a))), 16 + static_cast<int>(std::lround(r * std::sin(a)))));
    }
    c.Brush().SetColor(0x00C0FF);
    c.Pen().SetColor(0x0060A0);
    c.Polygon(pts.data(), static_cast<int>(pts.size()));
  }
  // Must equal the clFuchsia ground filled in above, or WriteGif finds no such colour and the star
  // gets no transparency.
  Rgb magenta{255, 0, 255};
  ok &= WriteGif({&star}, dir + "star.gif", 0, &magenta);

  TBitmap landscape;
  DrawLandscape(landscape);
  ok &= WriteJpeg(landscape, dir + "landscape.jpg");

  // A BMP banner with the program's name.
  TBitmap banner(200, 40);
  {
    TCanvas& c = banner.Canvas();
    for (int x = 0; x < 200; ++x) Fill(c, RGB(30 + x / 3, 60 + x / 2, 160), Rect(x, 0, x + 1, 40));
    c.Font().SetName("Arial");
    c.Font().SetHeight(-24);
    c.Font().SetStyle(fsBold);
    c.Font().SetColor(clWhite);
    // Lets the gradient show behind the letters. It has to follow the Fill calls, which set the
    // brush solid again.
    c.Brush().SetStyle(bsClear);
    c.TextOut(48, 6, "Vandrel");
    TBitmap small;
    DrawProgramIcon(small, 32);
    // Copies the icon to columns 8 to 39 and rows 4 to 35: centred in the height of 40 and clear
    // of the text, which starts at 48.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) c.SetPixels(8 + x, 4 + y, small.Canvas().Pixels(x, y));
  }
  ok &= WriteBmp(banner, dir + "banner.bmp");
  return ok ? 0 : 1;
}
