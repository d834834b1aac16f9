// Shared document types: the picture kinds, the image cache that a viewer keeps across documents,
// and the sorted list of a document's named anchors with the objects that report their position.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Classes.h"
#include "platform/Graphics.h"

// The kind of a picture, told by its first bytes.
enum ImageKind : int { NoImage = 0, Bmp = 1, Gif = 2, Gif89 = 3, Png = 4, Jpg = 5 };

// How a picture is transparent: not at all, in the colour of its bottom-left pixel (TRANSP), in a
// GIF's transparent colour (or a requested colour, or a one-frame GIF's mask), or in a PNG tRNS
// colour.
enum TransparencyKind : uint8_t { NotTransp = 0, LLCorner = 1, TGif = 2, TPng = 3 };

// ---------------------------------------------------------------------------------------------
// Image cache

// One cached picture: a TBitmap, or a multi-frame GIF picture, with an optional monochrome mask
// (white where transparent). The item owns both.
class TBitmapItem : public TObject {
 public:
  TBitmapItem(std::unique_ptr<TObject> image, std::unique_ptr<TBitmap> mask, TransparencyKind transp);
  ~TBitmapItem() override;
  TBitmapItem(const TBitmapItem&) = delete;
  TBitmapItem& operator=(const TBitmapItem&) = delete;

  int IdleCount = 0;   // documents loaded since the picture was last taken
  int UsageCount = 0;  // image objects (and background references) holding the picture now
  TransparencyKind Transp = NotTransp;
  std::unique_ptr<TObject> MImage;  // TBitmap or a GIF picture
  std::unique_ptr<TBitmap> Mask;

  // The image when it is a plain bitmap, else nullptr.
  TBitmap* Bitmap() const;
};

// The image cache of a viewer (shared by the viewers of a frame viewer): keys are picture sources
// upper-cased and trimmed, objects are TBitmapItems owned by the cache. Each document load ages
// every entry; an entry nobody uses is dropped once it has been idle for more loads than the
// idle limit, and taking a picture makes it fresh again.
class TStringBitmapList : public TStringList {
 public:
  TStringBitmapList() = default;
  ~TStringBitmapList() override;
  TStringBitmapList(const TStringBitmapList&) = delete;
  TStringBitmapList& operator=(const TStringBitmapList&) = delete;

  // Frees every item, then empties the list.
  void Clear() override;
  // Adds the entry and takes ownership of the object; a TBitmapItem counts one use. A key that is
  // already present is added once more rather than ignored, so that the cache always owns what it
  // was given.
  int AddObject(std::string key, TObject* object) override;
  // The entry's image; the picture becomes fresh (idle 0) and gains a use.
  TObject* TakeImageAt(int index);
  // One use more / one use less of the entry with the key; nothing when it is not cached.
  void AddImageUse(const std::string& key);
  void DropImageUse(const std::string& key);
  // One ageing pass, for a document load.
  void AgeImages();
  // Drops unused entries idle for more than limit loads, then keeps limit for later ageing.
  void SetIdleLimit(int limit);
  int IdleLimit() const { return FIdleLimit; }

  // The item of an entry (nullptr when its object is not a TBitmapItem).
  TBitmapItem* BitmapItem(int index) const;

 private:
  void FreeEntry(int index);
  int FIdleLimit = 4;
};

// ---------------------------------------------------------------------------------------------
// Named anchors

class TSectionList;

// Anything that can stand in the anchor list: it tells the document Y of its top.
class TIDObject : public TObject {
 public:
  virtual int TopY() = 0;
};

// An anchor met while scanning: it remembers only its source position and finds itself in the
// laid-out document on demand, through the document root. Owned by the anchor list.
class TChPosObj : public TIDObject {
 public:
  TChPosObj(int charPos, TSectionList* list) : CharPos(charPos), FList(list) {}
  // The Y of the line holding the anchor's text, 0 when it cannot be placed.
  int TopY() override;

  int CharPos;

 private:
  TSectionList* FList;
};

// The named anchors of one document, sorted, names compared ignoring case, each name once. Only
// the TChPosObj objects belong to the list; sections, images and form controls belong to the
// document.
class TIDNameList : public TStringList {
 public:
  explicit TIDNameList(TSectionList* list);
  ~TIDNameList() override;
  TIDNameList(const TIDNameList&) = delete;
  TIDNameList& operator=(const TIDNameList&) = delete;

  // Frees the character-position anchors, then empties the list.
  void Clear() override;
  // Removes the entry, freeing its object when it is a character-position anchor.
  void Delete(int index) override;
  // Replaces any entry of the same name (in any letter case) and adds the name with the object;
  // answers the new index.
  int AddObject(std::string name, TObject* object) override;
  // Adds a character-position anchor for the source position.
  void AddAnchor(const std::string& name, int pos);

 private:
  TSectionList* FList;
};
