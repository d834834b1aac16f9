// Image maps: coordinates, the three shapes with their edges, first-area-wins and NOHREF, and the
// parser building a map's areas.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ParserTestSupport.h"
#include "engine/FontRuns.h"
#include "engine/ImageMaps.h"

namespace {

// A map built from AREA elements, parsed as the document's only map.
struct MapDoc : Doc {
  explicit MapDoc(const std::string& areas) { Parse("<map name=\"m\">" + areas + "</map>"); }
  TMapItem& Map() { return *Root->MapList.Items(0); }
  // The link at a point, or "-" for none.
  std::string At(int x, int y) {
    TUrlTarget* link = nullptr;
    if (!Map().AreaAtPoint(x, y, link)) return "-";
    std::unique_ptr<TUrlTarget> owned(link);
    return owned->Target.empty() ? owned->Url : owned->Url + "@" + owned->Target;
  }
};

TEST(ImageMaps, CoordinatesAreReadOneAfterAnother) {
  struct Case {
    const char* Text;
    std::vector<int> Numbers;
  } cases[] = {
      {"10,20,30,40", {10, 20, 30, 40}},
      {"10 20 30 40", {10, 20, 30, 40}},
      {" 10, 20 ,30,  40 ", {10, 20, 30, 40}},
      {"1,x,-3", {1, 0, -3}},
      {"12345678901234567890123", {0}},  // cut to 20 characters: still not a 32-bit integer
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadCoords(c.Text), c.Numbers) << c.Text;
  std::string many;
  for (int i = 0; i < 400; ++i) many += std::to_string(i) + ",";
  EXPECT_EQ(ReadCoords(many).size(), 301u);
}

TEST(ImageMaps, RectanglesIncludeTheirRightAndBottomEdges) {
  MapDoc d("<area shape=rect coords=\"0,0,10,10\" href=\"a.htm\">");
  EXPECT_EQ(d.At(0, 0), "a.htm");
  EXPECT_EQ(d.At(10, 10), "a.htm");
  EXPECT_EQ(d.At(11, 10), "-");
  EXPECT_EQ(d.At(10, 11), "-");
  EXPECT_EQ(d.At(-1, 5), "-");
}

TEST(ImageMaps, CirclesAndPolygonsAwayFromTheirBoundaries) {
  MapDoc d("<area shape=circle coords=\"50,50,10\" href=\"c.htm\">"
           "<area shape=polygon coords=\"100,0 140,0 100,40\" href=\"p.htm\" target=\"side\">");
  EXPECT_EQ(d.At(50, 50), "c.htm");
  EXPECT_EQ(d.At(56, 56), "c.htm");  // inside: 6*6*2 = 72 < 100
  EXPECT_EQ(d.At(58, 58), "-");      // outside: 128 > 100
  EXPECT_EQ(d.At(105, 5), "p.htm@side");
  EXPECT_EQ(d.At(135, 35), "-");  // beyond the diagonal
}

TEST(ImageMaps, ShapesAreKnownByTheirFirstFourLetters) {
  MapDoc d("<area shape=CIRCLE coords=\"10,10,5\" href=\"c\">"
           "<area shape=polyline coords=\"0,100 50,100 0,150\" href=\"p\">"
           "<area shape=square coords=\"200,200,210,210\" href=\"r\">");
  EXPECT_EQ(d.Map().AreaCount(), 3);
  EXPECT_EQ(d.At(10, 10), "c");
  EXPECT_EQ(d.At(5, 105), "p");
  EXPECT_EQ(d.At(210, 210), "r");
}

TEST(ImageMaps, TooFewNumbersAddNoArea) {
  MapDoc d("<area shape=circle coords=\"1,2\" href=\"c\">"
           "<area shape=poly coords=\"1,2,3,4,5\" href=\"p\">"
           "<area coords=\"1,2,3\" href=\"r\">"
           "<area coords=\"0,0,5,5\" href=\"ok\">");
  EXPECT_EQ(d.Map().AreaCount(), 1);
}

TEST(ImageMaps, TheFirstAreaDecidesAndNohrefHidesWhatLiesBelow) {
  MapDoc d("<area coords=\"0,0,9,9\" nohref>"
           "<area coords=\"0,0,19,19\" href=\"first.htm\">"
           "<area coords=\"0,0,29,29\" href=\"second.htm\">"
           "<area coords=\"40,0,49,9\" nohref href=\"again.htm\">");
  EXPECT_EQ(d.At(5, 5), "-");  // the NOHREF area covers it, and no later area is tried
  EXPECT_EQ(d.At(15, 15), "first.htm");
  EXPECT_EQ(d.At(25, 25), "second.htm");
  EXPECT_EQ(d.At(45, 5), "again.htm");  // an HREF after NOHREF sets the address again
  EXPECT_EQ(d.At(100, 100), "-");
}

TEST(ImageMaps, OnlyClosedMapsAreKept) {
  Doc closed;
  closed.Parse("<map name=\"Nav\"><area coords=\"0,0,1,1\" href=\"x\">text<area coords=\"2,2,3,3\" href=\"y\"></map>");
  ASSERT_EQ(closed.Root->MapList.Count(), 1);
  EXPECT_EQ(closed.Root->MapList.Items(0)->MapKey, "NAV");
  EXPECT_EQ(closed.Root->MapList.Items(0)->AreaCount(), 2);
  Doc open;
  open.Parse("<map name=\"nav\"><area coords=\"0,0,1,1\" href=\"x\"><b><i><u>");
  EXPECT_EQ(open.Root->MapList.Count(), 0);
}

}  // namespace
