// Run-time helpers: layout arithmetic, cp1252 case folding, strict number reading, pointer and
// string lists and the file-system boundary.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/Classes.h"
#include "platform/SysUtils.h"
#include "platform/Types.h"

// 10 * 3 / -4 is -7.5 and goes to -8, away from zero. A zero divisor answers -1, and a product
// beyond the int range is held at INT_MAX.
TEST(Arithmetic, MulDivRoundsHalvesAwayFromZero) {
  struct Case { int a, b, c, want; } cases[] = {
      {12, 96, 72, 16}, {1, 1, 2, 1}, {-1, 1, 2, -1}, {3, 1, 2, 2}, {-3, 1, 2, -2},
      {5, 1, 3, 2},     {7, 1, 0, -1}, {INT_MAX, INT_MAX, 1, INT_MAX}, {10, 3, -4, -8}};
  for (auto c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

// 2.5 goes down to 2 and 3.5 up to 4, each to the even neighbour. Values beyond int stop at its
// limits, not a number (0.0 / 0.0) gives 0, and Trunc cuts towards zero.
TEST(Arithmetic, RoundHalvesToEvenAndSaturates) {
  EXPECT_EQ(Round(2.5), 2);
  EXPECT_EQ(Round(3.5), 4);
  EXPECT_EQ(Round(-2.5), -2);
  EXPECT_EQ(Round(1e12), INT_MAX);
  EXPECT_EQ(Round(-1e300), INT_MIN);
  EXPECT_EQ(Round(0.0 / 0.0), 0);
  EXPECT_EQ(Trunc(-2.9), -2);
  EXPECT_EQ(Trunc(5e20), INT_MAX);
}

// INT_MAX - INT_MIN does not fit an int, so the width stops at INT_MAX, and at INT_MIN for the
// reversed rectangle. OffsetRect holds each edge by itself: the right edge stays at INT_MAX while
// the left one moves by 100.
TEST(Arithmetic, RectanglesNearTheEndsOfTheRangeSaturate) {
  TRect r{INT_MIN, -10, INT_MAX, INT_MAX};
  EXPECT_EQ(r.Width(), INT_MAX);
  EXPECT_EQ(r.Height(), INT_MAX);
  EXPECT_EQ((TRect{INT_MAX, 0, INT_MIN, 0}).Width(), INT_MIN);
  OffsetRect(r, 100, -100);
  EXPECT_EQ(r, (TRect{INT_MIN + 100, -110, INT_MAX, INT_MAX - 100}));
}

TEST(Colors, SystemColoursResolveToTheFixedTable) {
  EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFF);
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xC0C0C0);
  EXPECT_EQ(ColorToRGB(clBtnShadow), 0x808080);
  EXPECT_EQ(ColorToRGB(clBtnHighlight), 0xFFFFFF);
  EXPECT_EQ(ColorToRGB(clWindowText), 0);
  // Only the low three bytes are the colour; the flag in the top byte is dropped.
  EXPECT_EQ(ColorToRGB(0x2000000 | 0x123456), 0x123456);
}

// Letters are not all 0x20 apart: 0xFF pairs with 0x9F and 0x9A with 0x8A. The signs 0xD7 and 0xF7
// are 0x20 apart but are no letters, so both must stay unchanged.
TEST(Strings, AnsiCaseFoldingCoversCp1252Letters) {
  EXPECT_EQ(AnsiUpperCase("abc\xe9\xff\x9a\xf7"), "ABC\xc9\x9f\x8a\xf7");
  EXPECT_EQ(AnsiLowerCase("ABC\xc9\xd7"), "abc\xe9\xd7");
  EXPECT_EQ(AnsiCompareText("Hello", "hELLO"), 0);
  EXPECT_LT(AnsiCompareText("abc", "abd"), 0);
  EXPECT_LT(AnsiCompareText("ab", "abc"), 0);
  // Trim removes control characters such as 0x01 along with blanks, but leaves the blank inside
  // the text.
  EXPECT_EQ(Trim(" \t\x01 x y \r\n"), "x y");
}

// Hexadecimal after "$" may fill all 32 bits, so $FFFFFFFF reads as -1, while decimal 2147483648
// is refused as out of range. For floats, too large a value is held at DBL_MAX and still counts as
// read.
TEST(Numbers, StrictIntegerAndFloatSyntax) {
  int v = 0;
  EXPECT_TRUE(TryStrToInt("-42", v));
  EXPECT_EQ(v, -42);
  EXPECT_TRUE(TryStrToInt("$1F", v));
  EXPECT_EQ(v, 31);
  EXPECT_FALSE(TryStrToInt("5 ", v));
  EXPECT_FALSE(TryStrToInt("", v));
  EXPECT_FALSE(TryStrToInt("99999999999999", v));
  EXPECT_FALSE(TryStrToInt("2147483648", v));
  EXPECT_TRUE(TryStrToInt("-2147483648", v));
  EXPECT_EQ(v, INT_MIN);
  EXPECT_TRUE(TryStrToInt("$FFFFFFFF", v));
  EXPECT_EQ(v, -1);

  double d = 0;
  EXPECT_TRUE(TryStrToFloat("1.5", d));
  EXPECT_DOUBLE_EQ(d, 1.5);
  EXPECT_TRUE(TryStrToFloat("-.5e1", d));
  EXPECT_DOUBLE_EQ(d, -5);
  EXPECT_TRUE(TryStrToFloat("1e400", d));
  EXPECT_EQ(d, DBL_MAX);
  for (const char* bad : {"", "+", ".", "e5", "1,5", "0x10", "nan", "inf", "1.5px", " 1", "--5", "+-5", "-+5"})
    EXPECT_FALSE(TryStrToFloat(bad, d)) << bad;
  // Unlike TryStrToFloat, which refuses " 1", this reader allows blanks around the number.
  EXPECT_TRUE(TryReadNumber("  +7 ", d));
  EXPECT_DOUBLE_EQ(d, 7);
}

TEST(Numbers, ReadingIgnoresTheCLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because the next setlocale call may overwrite the text that the pointer refers
  // to.
  std::string saved = old ? old : "C";
  // German writes a decimal comma, so a reader that follows the C locale would stop at the point
  // in "2.25". A failed call changes nothing, so skipping here needs no restoring.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
  double d = 0;
  EXPECT_TRUE(TryStrToFloat("2.25", d));
  EXPECT_DOUBLE_EQ(d, 2.25);
  // The locale belongs to the whole process, so it is put back for the tests that follow. The
  // checks above use EXPECT, which lets a failure still reach this line.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// The list keeps one item in itself and more in an array: every operation must give the same
// order whether the items sit in place, have just moved to the array, or went back to one.
TEST(List, ItemsKeepTheirOrderInPlaceAndInTheArray) {
  // Only the addresses matter, as the list holds pointers; the numbers themselves are not read.
  int v[6] = {};
  auto items = [](const TList<int>& list) {
    std::vector<int*> out;
    for (int* item : list) out.push_back(item);
    return out;
  };
  TList<int> list;
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Last(), nullptr);
  EXPECT_EQ(list.IndexOf(&v[0]), -1);
  EXPECT_THROW(list.Items(0), EListError);
  list.Insert(0, &v[1]);  // in place
  EXPECT_EQ(list.First(), &v[1]);
  EXPECT_EQ(list.Last(), &v[1]);
  list.Insert(0, &v[0]);  // to the array, in front
  EXPECT_EQ(list.Add(&v[3]), 2);
  list.Insert(2, &v[2]);
  list.Add(&v[4]);
  EXPECT_EQ(items(list), (std::vector<int*>{&v[0], &v[1], &v[2], &v[3], &v[4]}));
  // Exchange swaps the two ends, and Put replaces v[1] with v[5] without changing the count.
  list.Exchange(0, 4);
  list.Put(1, &v[5]);
  EXPECT_EQ(items(list), (std::vector<int*>{&v[4], &v[5], &v[2], &v[3], &v[0]}));
  // Remove answers the index the item had, or -1 when it is not in the list.
  EXPECT_EQ(list.Remove(&v[2]), 2);
  EXPECT_EQ(list.Remove(&v[2]), -1);
  list.Delete(0);
  EXPECT_EQ(list.LastIndexOf(&v[0]), 2);
  EXPECT_EQ(items(list), (std::vector<int*>{&v[5], &v[3], &v[0]}));
  // Three items are left, so index 3 is past the last one for Delete and 4 is past the end for
  // Insert.
  EXPECT_THROW(list.Delete(3), EListError);
  EXPECT_THROW(list.Insert(4, &v[1]), EListError);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // The list is filled again after Clear and then emptied by Delete, so both ways back to an empty
  // list are covered.
  list.Add(&v[1]);
  EXPECT_EQ(items(list), std::vector<int*>{&v[1]});
  list.Delete(0);
  EXPECT_TRUE(list.Empty());
}

TEST(StringList, SortedFindsFirstOfEqualKeysIgnoringCase) {
  TStringList list;
  list.SetSorted(true);
  // Needed to keep both "B" and "b"; the list below, left at its default, drops "X" after "x".
  list.SetDuplicates(TDuplicates::dupAccept);
  for (const char* s : {"p", "B", "a", "b"}) list.Add(s);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Strings(0), "a");
  int index = -1;
  // The order is a, then the two equal keys, then p, so the first match is at 1. When nothing
  // matches, index receives the place where the text would go: "c" belongs at 3, before p.
  EXPECT_TRUE(list.Find("b", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.Find("c", index));
  EXPECT_EQ(index, 3);
  TStringList unique;
  unique.SetSorted(true);
  unique.Add("x");
  unique.Add("X");
  EXPECT_EQ(unique.Count(), 1);
}

TEST(StringList, TextValuesAndCommaText) {
  TStringList list;
  // CR LF, a lone LF and a lone CR each end one line, so the two CRs after "c" leave an empty line
  // between them. Text writes CR LF after every line, the last included.
  list.SetText("a=1\r\nB=two\nc\r\rName= spaced ");
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list.Strings(3), "");
  EXPECT_EQ(list.Values("b"), "two");
  EXPECT_EQ(list.Values("name"), " spaced ");
  EXPECT_EQ(list.Values("missing"), "");
  // "c" is a line without "=", so it has no name to find.
  EXPECT_EQ(list.IndexOfName("C"), -1);
  EXPECT_EQ(list.Text(), "a=1\r\nB=two\r\nc\r\n\r\nName= spaced \r\n");

  // A blank separates items just as a comma does, a doubled quote inside quotes stands for one,
  // and the comma at the end adds an empty item.
  list.SetCommaText("one, \"two three\",four \"a\"\"b\",");
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list.Strings(1), "two three");
  EXPECT_EQ(list.Strings(2), "four");
  EXPECT_EQ(list.Strings(3), "a\"b");
  EXPECT_EQ(list.Strings(4), "");
  EXPECT_THROW(list.Strings(9), EListError);

  // The comma form reads back as the same lines, empty ones included.
  for (std::vector<std::string> lines : {std::vector<std::string>{""}, {"a", "", "b c"}, {"x\"y", ","}}) {
    TStringList source, copy;
    for (const auto& line : lines) source.Add(line);
    copy.SetCommaText(source.CommaText());
    ASSERT_EQ(copy.Count(), source.Count()) << source.CommaText();
    for (int i = 0; i < source.Count(); ++i) EXPECT_EQ(copy.Strings(i), source.Strings(i));
  }
}

// A dot in a folder's name starts no extension. ExpandFileName resolves "." and "..", keeps a
// closing slash, and stays at the root when ".." would climb above it.
TEST(Files, PathHelpersArePosix) {
  EXPECT_EQ(ExtractFilePath("/a/b/c.htm"), "/a/b/");
  EXPECT_EQ(ExtractFileName("/a/b/c.htm"), "c.htm");
  EXPECT_EQ(ExtractFileExt("/a.b/c"), "");
  EXPECT_EQ(ExtractFileExt("x/y.HTML"), ".HTML");
  EXPECT_EQ(ChangeFileExt("a/b.htm", ".txt"), "a/b.txt");
  EXPECT_EQ(ExpandFileName("/a/./b/../c"), "/a/c");
  EXPECT_EQ(ExpandFileName("/a/b/"), "/a/b/");
  EXPECT_EQ(ExpandFileName("/a/../"), "/");
  EXPECT_EQ(ExpandFileName("/../../x/"), "/x/");
}

TEST(Files, BoundaryMatchesNamesIgnoringCaseAndReadsBackslashes) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("vandrel_rt_" + std::to_string(::getpid()));
  fs::create_directories(dir / "Docs");
  { std::ofstream(dir / "Docs" / "Page.HTM") << "hi"; }
  { std::ofstream(dir / "caf\xc3\xa9.txt") << "x"; }
  std::string base = dir.string();
  // The folder and the file are both written in another case on disk, so each part of the path has
  // to be matched, not just the last one.
  EXPECT_TRUE(FileExists(base + "/docs/page.htm"));
  EXPECT_TRUE(FileExists(base + "\\DOCS\\page.htm"));
  EXPECT_FALSE(FileExists(base + "/docs"));
  EXPECT_TRUE(DirectoryExists(base + "/docs"));
  EXPECT_FALSE(FileExists(base + "/docs/none.htm"));
  // The name on disk is UTF-8, where the accented letter takes the two bytes C3 A9. The single
  // byte E9 asked for here must be converted before it can match.
  EXPECT_TRUE(FileExists(base + "/caf\xe9.txt"));  // cp1252 bytes of the document
  EXPECT_TRUE(FileExists(base + "/CAF\xc9.TXT"));  // accented letters fold as well
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(base + "/DOCS/PAGE.htm", bytes));
  EXPECT_EQ(bytes, "hi");
  TStringList list;
  EXPECT_THROW(list.LoadFromFile(base + "/missing.txt"), EFOpenError);
  fs::remove_all(dir);
}

// Only regular files are files: a pipe would block the reader and a device may never end, and a
// NUL inside a name would let the system call open the name cut short at the NUL.
TEST(Files, PipesDevicesAndNulNamesAreNoFiles) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("vandrel_rt_nf_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  { std::ofstream(dir / "page.htm") << "hi"; }
  std::string base = dir.string();
  // No writer ever opens this pipe, so a plain blocking open for reading would hang the test
  // rather than fail it.
  ASSERT_EQ(::mkfifo((base + "/pipe.htm").c_str(), 0600), 0);
  // Cut at the NUL, the last two names would be the existing page and the existing folder. The NUL
  // is added as a separate string because a literal turned into a string would end there.
  const std::string names[] = {base + "/pipe.htm", base + "/PIPE.HTM", "/dev/null", "/dev/zero",
                               base + "/page.htm" + std::string(1, '\0') + "x",
                               base + std::string(1, '\0') + "/page.htm"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(FileExists(name));
    std::string bytes = "kept";
    EXPECT_FALSE(ReadFileBytes(name, bytes));
  }
  EXPECT_FALSE(DirectoryExists(base + std::string(1, '\0')));
  // The same page is found under its plain name, so the refusals above come from the names and not
  // from a missing file.
  EXPECT_TRUE(FileExists(base + "/page.htm"));
  fs::remove_all(dir);
}
