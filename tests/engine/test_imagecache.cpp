// The image cache: use and idle counts, ageing across document loads, the idle limit, and
// ownership of the cached pictures.
#include <gtest/gtest.h>

#include <memory>

#include "engine/HtmlBase.h"

namespace {
// A picture stand-in that reports when it is freed.
struct Picture : TObject {
  explicit Picture(int& freed) : Freed(freed) {}
  ~Picture() override { ++Freed; }
  int& Freed;
};

TBitmapItem* NewItem(int& freed) {
  return new TBitmapItem(std::make_unique<Picture>(freed), nullptr, NotTransp);
}

// One document load as the viewer runs it: the cache is aged, then the document takes its
// pictures (from the cache, or newly added) and, when the next document replaces it, drops them.
struct Viewer {
  TStringBitmapList Cache;
  void LoadShowing(const char* key, int& freed) {
    Cache.AgeImages();
    int index = Cache.IndexOf(key);
    if (index >= 0)
      Cache.TakeImageAt(index);
    else
      Cache.AddObject(key, NewItem(freed));
  }
  void LoadWithout() { Cache.AgeImages(); }
  void CloseDocument(const char* key) { Cache.DropImageUse(key); }
};
}  // namespace

TEST(ImageCache, NewCacheHasIdleLimit4AndAddCountsAUse) {
  int freed = 0;
  TStringBitmapList cache;
  EXPECT_EQ(cache.IdleLimit(), 4);
  TBitmapItem* item = NewItem(freed);
  EXPECT_EQ(cache.AddObject("A.GIF", item), 0);
  EXPECT_EQ(item->UsageCount, 1);
  EXPECT_EQ(item->IdleCount, 0);
  cache.AddImageUse("a.gif");  // look-ups ignore letter case
  EXPECT_EQ(item->UsageCount, 2);
  cache.DropImageUse("A.GIF");
  cache.DropImageUse("A.GIF");
  cache.DropImageUse("A.GIF");
  EXPECT_EQ(item->UsageCount, -1);  // below zero is allowed and harmless
  EXPECT_EQ(cache.Count(), 1);      // dropping a use never removes the entry
}

// A picture last shown in document 1 survives as many further loads as the limit allows.
TEST(ImageCache, UnusedPictureIsDroppedAfterLimitLoads) {
  struct Case { int limit; int lastLoadKept; } cases[] = {{5, 6}, {4, 5}, {0, 1}, {20, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    int freed = 0;
    Viewer v;
    v.Cache.SetIdleLimit(c.limit);
    v.LoadShowing("P.GIF", freed);  // document 1
    v.CloseDocument("P.GIF");
    for (int doc = 2; doc <= c.lastLoadKept; ++doc) {
      v.LoadWithout();
      ASSERT_EQ(v.Cache.Count(), 1) << "document " << doc;
    }
    v.LoadWithout();
    EXPECT_EQ(v.Cache.Count(), 0);
    EXPECT_EQ(freed, 1);
  }
}

TEST(ImageCache, PictureInUseIsNeverDropped) {
  int freed = 0;
  TStringBitmapList cache;
  cache.AddObject("SHOWN.BMP", NewItem(freed));
  cache.SetIdleLimit(0);
  for (int i = 0; i < 50; ++i) cache.AgeImages();
  cache.SetIdleLimit(0);
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_EQ(cache.BitmapItem(0)->IdleCount, 50);
  EXPECT_EQ(freed, 0);
}

TEST(ImageCache, TakingResetsIdleCountSoAPictureUsedEveryTimeStays) {
  int freed = 0;
  Viewer v;
  v.Cache.SetIdleLimit(1);  // the tightest limit that lets a picture live from one load to the next
  for (int doc = 1; doc <= 30; ++doc) {
    v.LoadShowing("LOGO.GIF", freed);
    EXPECT_EQ(v.Cache.BitmapItem(0)->IdleCount, 0);
    EXPECT_EQ(v.Cache.BitmapItem(0)->UsageCount, 1);
    v.CloseDocument("LOGO.GIF");
  }
  EXPECT_EQ(v.Cache.Count(), 1);
  EXPECT_EQ(freed, 0);
}

TEST(ImageCache, TakeImageAtGivesTheImage) {
  int freed = 0;
  TStringBitmapList cache;
  TBitmapItem* item = NewItem(freed);
  cache.AddObject("X", item);
  item->IdleCount = 3;
  EXPECT_EQ(cache.TakeImageAt(0), item->MImage.get());
  EXPECT_EQ(item->IdleCount, 0);
  EXPECT_EQ(item->UsageCount, 2);
  EXPECT_THROW(cache.TakeImageAt(1), EListError);
}

TEST(ImageCache, MissingKeysChangeNothing) {
  int freed = 0;
  TStringBitmapList cache;
  cache.DropImageUse("NONE");
  cache.AddImageUse("NONE");
  TBitmapItem* item = NewItem(freed);
  cache.AddObject("ONE", item);
  cache.DropImageUse("NONE");
  cache.AddImageUse("NONE");
  EXPECT_EQ(item->UsageCount, 1);
  EXPECT_EQ(cache.Count(), 1);
}

TEST(ImageCache, SetIdleLimitDropsOnlyStaleUnusedEntries) {
  int freed = 0;
  TStringBitmapList cache;
  TBitmapItem* stale = NewItem(freed);
  TBitmapItem* used = NewItem(freed);
  TBitmapItem* fresh = NewItem(freed);
  cache.AddObject("STALE", stale);
  cache.AddObject("USED", used);
  cache.AddObject("FRESH", fresh);
  stale->IdleCount = 3;
  stale->UsageCount = 0;
  used->IdleCount = 3;  // still held by an image
  fresh->IdleCount = 2;
  fresh->UsageCount = 0;
  cache.SetIdleLimit(2);
  EXPECT_EQ(cache.IdleLimit(), 2);
  ASSERT_EQ(cache.Count(), 2);
  EXPECT_EQ(cache.IndexOf("STALE"), -1);
  EXPECT_EQ(freed, 1);
  // The new limit governs the next ageing pass: FRESH becomes 3 > 2.
  cache.AgeImages();
  EXPECT_EQ(cache.IndexOf("FRESH"), -1);
  EXPECT_EQ(cache.IndexOf("USED"), 0);
  EXPECT_EQ(freed, 2);
}

TEST(ImageCache, ClearAndDestroyFreePicturesEvenWhenInUse) {
  int freed = 0;
  {
    TStringBitmapList cache;
    cache.AddObject("A", NewItem(freed));
    cache.AddObject("B", NewItem(freed));
    cache.Clear();
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(cache.Count(), 0);
    cache.AddObject("C", NewItem(freed));
  }
  EXPECT_EQ(freed, 3);
}

TEST(ImageCache, SortedCacheFindsByKeyAndOwnsADuplicateKey) {
  int freed = 0;
  {
    TStringBitmapList cache;
    cache.SetSorted(true);
    for (const char* key : {"M.GIF", "B.GIF", "Z.GIF", "A.GIF"}) cache.AddObject(key, NewItem(freed));
    EXPECT_EQ(cache.Strings(0), "A.GIF");
    EXPECT_EQ(cache.Strings(3), "Z.GIF");
    EXPECT_EQ(cache.IndexOf("M.GIF"), 2);
    // A second picture under a key already present is kept (and freed) by the cache too.
    cache.AddObject("M.GIF", NewItem(freed));
    EXPECT_EQ(cache.Count(), 5);
  }
  EXPECT_EQ(freed, 5);
}

TEST(ImageCache, ItemOwnsImageAndMask) {
  int freed = 0;
  TBitmapItem* item = new TBitmapItem(std::make_unique<Picture>(freed), std::make_unique<TBitmap>(2, 2), TGif);
  EXPECT_EQ(item->Transp, TGif);
  EXPECT_EQ(item->Bitmap(), nullptr);  // not a plain bitmap
  ASSERT_NE(item->Mask, nullptr);
  EXPECT_EQ(item->Mask->Width(), 2);
  delete item;
  EXPECT_EQ(freed, 1);
  TBitmapItem plain(std::make_unique<TBitmap>(3, 1), nullptr, NotTransp);
  ASSERT_NE(plain.Bitmap(), nullptr);
  EXPECT_EQ(plain.Bitmap()->Width(), 3);
}
