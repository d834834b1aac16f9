// The image cache with its use and idle counts, and the named-anchor list with its
// character-position anchors.
#include "engine/HtmlBase.h"

#include "engine/HtmlSections.h"

// ---------------------------------------------------------------------------------------------
// TBitmapItem

TBitmapItem::TBitmapItem(std::unique_ptr<TObject> image, std::unique_ptr<TBitmap> mask,
                         TransparencyKind transp)
    : Transp(transp), MImage(std::move(image)), Mask(std::move(mask)) {}

TBitmapItem::~TBitmapItem() = default;

TBitmap* TBitmapItem::Bitmap() const { return dynamic_cast<TBitmap*>(MImage.get()); }

// ---------------------------------------------------------------------------------------------
// TStringBitmapList

TStringBitmapList::~TStringBitmapList() { TStringBitmapList::Clear(); }

// Items are freed whatever their UsageCount, so an image pointer obtained from TakeImageAt must
// not be used after this.
void TStringBitmapList::Clear() {
  for (auto& item : FItems) {
    delete item.Obj;
    item.Obj = nullptr;
  }
  TStringList::Clear();
}

int TStringBitmapList::AddObject(std::string key, TObject* object) {
  int index = Count();
  if (FSorted) Find(key, index);  // the sorted place, whether or not the key is present
  // Inserting directly passes by the list's own handling of duplicate keys. The use counted next
  // belongs to the caller, and the entry cannot age out until DropImageUse gives it back.
  InsertObject(index, std::move(key), object);
  if (auto* item = dynamic_cast<TBitmapItem*>(object)) ++item->UsageCount;
  return index;
}

TBitmapItem* TStringBitmapList::BitmapItem(int index) const {
  return dynamic_cast<TBitmapItem*>(Objects(index));
}

// The cache still owns the image returned. Each successful call needs a matching DropImageUse, or
// the entry is never dropped by ageing.
TObject* TStringBitmapList::TakeImageAt(int index) {
  TBitmapItem* item = BitmapItem(index);
  if (!item) return nullptr;
  item->IdleCount = 0;
  ++item->UsageCount;
  return item->MImage.get();
}

void TStringBitmapList::AddImageUse(const std::string& key) {
  int index = IndexOf(key);
  if (index < 0) return;
  // Unlike TakeImageAt, this leaves IdleCount as it is.
  if (TBitmapItem* item = BitmapItem(index)) ++item->UsageCount;
}

void TStringBitmapList::DropImageUse(const std::string& key) {
  int index = IndexOf(key);
  if (index < 0) return;
  // Reaching zero frees nothing here; the entry waits for AgeImages or SetIdleLimit.
  if (TBitmapItem* item = BitmapItem(index)) --item->UsageCount;
}

void TStringBitmapList::FreeEntry(int index) {
  // The object is fetched first, because after the removal the index no longer refers to this
  // entry.
  TObject* object = Objects(index);
  TStringList::Delete(index);
  delete object;
}

void TStringBitmapList::AgeImages() {
  // Running backwards keeps the indexes still to be visited valid when an entry is removed.
  for (int i = Count() - 1; i >= 0; --i) {
    TBitmapItem* item = BitmapItem(i);
    if (!item) continue;
    // Entries in use age too. With a limit of 4, an unused picture survives four passes after it
    // was last taken and goes on the fifth; one held that long can go on the first pass after its
    // last use ends.
    ++item->IdleCount;
    if (item->IdleCount > FIdleLimit && item->UsageCount < 1) FreeEntry(i);
  }
}

void TStringBitmapList::SetIdleLimit(int limit) {
  for (int i = Count() - 1; i >= 0; --i) {
    TBitmapItem* item = BitmapItem(i);
    if (item && item->IdleCount > limit && item->UsageCount <= 0) FreeEntry(i);
  }
  FIdleLimit = limit;
}

// ---------------------------------------------------------------------------------------------
// Named anchors

int TChPosObj::TopY() {
  if (!FList) return 0;
  // The position is worked out anew on each call, so the answer follows the current layout.
  int pos = FList->FromSourcePos(CharPos, false);
  // No document position at or after the anchor: it lies past the end of the text.
  if (pos < 0) return 0;
  int x = 0, y = 0;
  return FList->CaretToPoint(nullptr, pos, x, y) ? y : 0;
}

TIDNameList::TIDNameList(TSectionList* list) : FList(list) { SetSorted(true); }

TIDNameList::~TIDNameList() { TIDNameList::Clear(); }

void TIDNameList::Clear() {
  for (auto& item : FItems) {
    // The cast reads the object, so sections, images and controls in the list must still be alive
    // when this runs. Their entries are only forgotten.
    if (dynamic_cast<TChPosObj*>(item.Obj)) delete item.Obj;
    item.Obj = nullptr;
  }
  TStringList::Clear();
}

void TIDNameList::Delete(int index) {
  TObject* object = Objects(index);
  TStringList::Delete(index);
  if (dynamic_cast<TChPosObj*>(object)) delete object;
}

int TIDNameList::AddObject(std::string name, TObject* object) {
  int index = IndexOf(name);
  if (index >= 0) {
    // Delete would free a character-position anchor that is about to be added again, so only the
    // entry is removed. With a different object, as when "TOP" replaces "Top", the old anchor is
    // freed.
    if (Objects(index) == object)
      TStringList::Delete(index);  // the same object again: keep it alive
    else
      Delete(index);
  }
  return TStringList::AddObject(std::move(name), object);
}

void TIDNameList::AddAnchor(const std::string& name, int pos) {
  auto anchor = std::make_unique<TChPosObj>(pos, FList);
  AddObject(name, anchor.get());
  // Ownership is given up only once the list holds the anchor, so a failure while adding does not
  // leak it.
  anchor.release();
}
