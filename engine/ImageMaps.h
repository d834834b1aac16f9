// Client-side image maps: a MAP element's areas, each a region in pixels relative to the image with
// a link address and target, and the hit test that finds the link at a point of the image.
#pragma once

#include <string>
#include <vector>

#include "platform/Bitmaps.h"
#include "platform/Classes.h"

class TAttributeList;
class TUrlTarget;

class TMapItem : public TObject {
 public:
  static constexpr int MaxCoords = 301;     // numbers taken of a COORDS text
  static constexpr int MaxNumberChars = 20;  // characters read of each number

  // The MAP's NAME, upper-cased by the parser.
  std::string MapKey;

  // Adds the area that an AREA element's attributes describe, after those before it; nothing when
  // its shape cannot be built from its coordinates.
  void AddMapArea(const TAttributeList& attributes);
  // The link of the first area that holds the point (relative to the image's top-left corner): a
  // new link the caller takes over, true; false when that area has no address or no area holds it.
  bool AreaAtPoint(int x, int y, TUrlTarget*& link) const;
  int AreaCount() const { return static_cast<int>(FAreas.size()); }

 private:
  struct Area {
    std::string Url;
    std::string Target;
    TRegion Region;
  };
  std::vector<Area> FAreas;
};

// The numbers of a COORDS text: trimmed, each ended by the first "," or blank, the separators after
// it skipped, cut to MaxNumberChars and read as an integer (0 when it is not one); at most
// MaxCoords of them.
std::vector<int> ReadCoords(const std::string& text);
