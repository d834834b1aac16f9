// The picture tool: reads a picture file through the document engine's own picture loading (the
// road a document's images take), writes the decoded picture as PNG and prints one line.
//
//   vandrel-picture FILE --out PREFIX
//
// writes PREFIX-1.png (and PREFIX-1-mask.png when the picture has a mask) and prints
//   picture kind=KIND width=W height=H frames=N
// KIND is one of bmp, gif87, gif89, png, jpeg, unknown, told by the file's first bytes. A picture
// that cannot be read prints "unreadable kind=KIND" and exits with 1.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "engine/DocumentHost.h"
#include "engine/PictureReading.h"
#include "engine/SectionList.h"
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
