// Image maps: AREA elements read into regions (rectangles with their right and bottom edges
// included, circles, polygons filled by the winding rule) and the first-area-wins hit test.
#include "engine/ImageMaps.h"

#include <algorithm>
#include <climits>

#include "engine/FontRuns.h"
#include "engine/HtmlScanner.h"
#include "platform/SysUtils.h"

namespace {

// The cast keeps bytes above 127 from turning negative where char is signed and so counting as
// blanks.
bool IsSeparator(char c) { return c == ',' || static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::vector<int> ReadCoords(const std::string& text) {
  const std::string s = Trim(text);
  std::vector<int> numbers;
  size_t i = 0;
  while (i < s.size() && static_cast<int>(numbers.size()) < TMapItem::MaxCoords) {
    size_t end = i;
    while (end < s.size() && !IsSeparator(s[end])) ++end;
    // Only the converted text is cut; the scan goes on from end, so the surplus characters do not
    // become another number.
    std::string number = s.substr(i, end - i).substr(0, TMapItem::MaxNumberChars);
    int value = 0;
    // An unreadable entry becomes 0 and keeps its place: "10,x,30" gives 10, 0, 30. A run of
    // separators counts as one, so "1,,2" gives just 1, 2.
    if (!TryStrToInt(number, value)) value = 0;
    numbers.push_back(value);
    i = end;
    while (i < s.size() && IsSeparator(s[i])) ++i;
  }
  return numbers;
}

// Shape and coordinates are gathered first and combined after the loop, since the attributes may
// come in any order. Of HREF and NOHREF the later one wins.
void TMapItem::AddMapArea(const TAttributeList& attributes) {
  enum class Shape { Rect, Circle, Poly };
  Area area;
  Shape shape = Shape::Rect;
  std::vector<int> coords;
  for (int i = 0; i < attributes.Count(); ++i) {
    const TAttribute& a = *attributes[i];
    switch (a.Symbol) {
      case HrefSy: area.Url = a.Text; break;
      case NohrefSy: area.Url.clear(); break;
      case TargetSy: area.Target = a.Text; break;
      case ShapeSy: {
        const std::string kind = AnsiLowerCase(a.Text).substr(0, 4);
        shape = kind == "circ" ? Shape::Circle : kind == "poly" ? Shape::Poly : Shape::Rect;
        break;
      }
      case CoordsSy: coords = ReadCoords(a.Text); break;
      default: break;
    }
  }
  const auto n = coords.size();
  auto at = [&](size_t k) { return static_cast<long long>(coords[k]); };
  // Edges one past the last pixel are computed in 64 bits and kept inside the integer range.
  auto edge = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); };
  switch (shape) {
    case Shape::Rect:
      // An area with too few numbers is not added at all, so it cannot cover later areas.
      if (n < 4) return;
      // Regions leave out their right and bottom edges, hence the + 1: 0,0,9,9 becomes 0,0,10,10
      // and covers pixels 0 to 9.
      area.Region = TRegion(TRect{edge(at(0)), edge(at(1)), edge(at(2) + 1), edge(at(3) + 1)});
      break;
    case Shape::Circle:
      if (n < 3) return;
      // Centre 50,50 with radius 10 gives the box 40,40,61,61, which is 21 pixels wide.
      area.Region = TRegion::Ellipse(
          TRect{edge(at(0) - at(2)), edge(at(1) - at(2)), edge(at(0) + at(2) + 1), edge(at(1) + at(2) + 1)});
      break;
    case Shape::Poly: {
      if (n < 6) return;
      std::vector<TPoint> points;
      // An odd number at the end is dropped: seven numbers make three points.
      for (size_t k = 0; k + 1 < n; k += 2) points.push_back(TPoint{coords[k], coords[k + 1]});
      area.Region = TRegion::Polygon(points.data(), static_cast<int>(points.size()), true);
      break;
    }
  }
  FAreas.push_back(std::move(area));
}

bool TMapItem::AreaAtPoint(int x, int y, TUrlTarget*& link) const {
  for (const Area& area : FAreas) {
    if (!area.Region.Contains(x, y)) continue;
    // An area without a URL ends the search, so it masks the areas after it; link is left
    // untouched.
    if (area.Url.empty()) return false;
    // The caller takes ownership of the new object.
    link = new TUrlTarget;
    link->Url = area.Url;
    link->Target = area.Target;
    return true;
  }
  return false;
}
