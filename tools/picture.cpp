// The picture tool: reads a picture file through the document engine's own picture loading (the
// road a document's images take), writes the decoded picture as PNG and prints one line.
//
//   vandrel-picture FILE --out PREFIX
//
// writes PREFIX-1.png (and PREFIX-1-mask.png when the picture has a mask) and prints
//   picture kind=KIND width=W height=H frames=N
// KIND is one of bmp, gif87, gif89, png, jpeg, unknown, told by the file's first bytes. A picture
// that cannot be read prints "unreadable kind=KIND" and exits with 1.
//
// A GIF picture is written frame by frame as its animation composes it: PREFIX-N.png for frame N
// (from 1) with the disposal of the frames before it applied, and PREFIX-N-mask.png (white where
// nothing opaque has been drawn yet) when the picture has transparency; a one-frame GIF also gives
// PREFIX-still.png, the still bitmap that picture pages and backgrounds show. The line tells the
// logical size (widened over every frame) and gains loops=COUNT (as stored, 0 for ever); one line
// per frame follows:
//   frame N left=L top=T width=W height=H delay=MS disposal=D transparent=0|1
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "engine/DocumentHost.h"
#include "engine/PictureReading.h"
#include "engine/SectionList.h"
#include "images/GifImages.h"
#include "platform/Graphics.h"

namespace {

const char* KindName(ImageKind kind) {
  switch (kind) {
    case Bmp: return "bmp";
    case Gif: return "gif87";
    case Gif89: return "gif89";
    case Png: return "png";
    case Jpg: return "jpeg";
    default: return "unknown";
  }
}

bool Save(TBitmap* bitmap, const std::string& name) {
  if (bitmap != nullptr && bitmap->SaveToPNG(name)) return true;
  std::fprintf(stderr, "cannot write %s\n", name.c_str());
  return false;
}

// Every frame of a GIF picture as composed, and the still bitmap of a one-frame picture.
int WriteGifFrames(const std::string& file, const std::string& prefix, ImageKind kind) {
  bool nonAnimated = true;
  std::unique_ptr<TGIFImage> gif = LoadGifFromFile(file, nonAnimated);
  if (!gif) {
    std::printf("unreadable kind=%s\n", KindName(kind));
    return 1;
  }
  std::printf("picture kind=%s width=%d height=%d frames=%d loops=%d\n", KindName(kind), gif->Width(), gif->Height(),
              gif->FrameCount(), gif->LoopCount());
  for (int n = 1; n <= gif->FrameCount(); ++n) {
    gif->SetFrameIndex(n);
    const TgfFrame& f = gif->Frames(n);
    const std::string name = prefix + "-" + std::to_string(n);
    if (!Save(gif->CompositeBitmap(), name + ".png")) return 1;
    if (gif->AnyTransparent() && !Save(gif->CompositeMaskBitmap(), name + "-mask.png")) return 1;
    std::printf("frame %d left=%d top=%d width=%d height=%d delay=%d disposal=%d transparent=%d\n", n, f.FLeft,
                f.FTop, f.FWidth, f.FHeight, f.FDelay, f.FDisposal, f.FTransparent ? 1 : 0);
  }
  if (gif->FrameCount() == 1) {
    std::unique_ptr<TBitmap> still = ReadScreenImageFile(file);
    if (!Save(still.get(), prefix + "-still.png")) return 1;
  }
  return 0;
}

int Usage() {
  std::fprintf(stderr, "usage: vandrel-picture FILE --out PREFIX\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file, prefix;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) prefix = argv[++i];
    else if (file.empty() && argv[i][0] != '-') file = argv[i];
    else return Usage();
  }
  if (file.empty() || prefix.empty()) return Usage();

  ImageKind kind = NoImage;
  try {
    kind = FileImageKind(file);
  } catch (const std::exception&) {
    std::printf("unreadable kind=%s\n", KindName(kind));
    return 1;
  }
  if (kind == Gif || kind == Gif89) return WriteGifFrames(file, prefix, kind);
  TDefaultDocumentHost host;
  TSectionList document(&host);
  TransparencyKind transp = NotTransp;
  TBitmap* mask = nullptr;
  bool fromCache = false, delayed = false;
  TObject* picture = document.LoadImage(file, transp, mask, fromCache, delayed);
  auto* bitmap = dynamic_cast<TBitmap*>(picture);
  if (bitmap == nullptr || bitmap->Empty()) {
    std::printf("unreadable kind=%s\n", KindName(kind));
    return 1;
  }
  if (!bitmap->SaveToPNG(prefix + "-1.png") || (mask != nullptr && !mask->SaveToPNG(prefix + "-1-mask.png"))) {
    std::fprintf(stderr, "cannot write %s-1.png\n", prefix.c_str());
    return 1;
  }
  std::printf("picture kind=%s width=%d height=%d frames=1\n", KindName(kind), bitmap->Width(), bitmap->Height());
  return 0;
}
