// The preformatted text section: characters appended as they come, one line laid out without
// fitting inside an unlimited width, and its text width as both width limits.
#include "engine/PreFormated.h"

#include <algorithm>

#include "engine/SelText.h"
#include "platform/SysUtils.h"

std::unique_ptr<TSectionBase> TPreFormated::Clone(TSectionList* owner) const {
  return std::make_unique<TPreFormated>(owner, *this);
}

void TPreFormated::AddToken(const TokenObj& token) {
  const int count = token.Count();
  if (count == 0) return;
  const int newLen = Saturate(0LL + Len + count);
  if (SourceIndexCap() < newLen + 1) GrowIndexBuffer(Saturate(0LL + newLen + IndexSlack));
  AppendChars(token.Chars(), token.Positions(), count);
  CachedMaxWidth = 0;
}

void TPreFormated::CopySelection() {
  if (Len > 0) {
    TSection::CopySelection();
    return;
  }
  // The cell asks only the sections that start inside the selection.
  if (OwnerList != nullptr && OwnerList->ClipCollector != nullptr) AppendLine(OwnerList->ClipCollector, "", 0);
}

int TPreFormated::LayOut(TCanvas& canvas, int x, int y, int cbx, int cby, int width, int availHeight,
                         IndentManager& imgr, int& maxWidth, int& curs) {
  if (Len == 0) {
    // The line keeps the height of its font, its size in points taken as a pixel count.
    const int size = std::max(0, Fonts.First()->RunFont->Size());
    YValue = y;
    StartY = y;
    DrawTop = y;
    StartCurs = curs;
    Lines.clear();
    SectionHeight = DrawHeight = size;
    SectionBottom = DrawBot = Saturate(0LL + y + size);
    maxWidth = 0;
    return size;
  }
  // The right edge never limits the line; the cell's width comes back whatever happens.
  struct WidthGuard {
    IndentManager& IMgr;
    int Saved;
    ~WidthGuard() { IMgr.Width = Saved; }
  } guard{imgr, imgr.Width};
  imgr.Width = UnlimitedWidth;
  const int height = TSection::LayOut(canvas, x, y, cbx, cby, width, availHeight, imgr, maxWidth, curs);
  int minWidth = 0;
  WidthRange(canvas, minWidth, maxWidth);
  return height;
}

void TPreFormated::WidthRange(TCanvas& canvas, int& minWidth, int& maxWidth) {
  if (Len == 0) {
    minWidth = maxWidth = 0;
    return;
  }
  // Pictures are sized at layout, so a line holding any is measured again; they are sized here
  // first, as a text section sizes them for its range, since a table asks before any layout.
  if (CachedMaxWidth == 0 || !Images().Empty()) {
    for (TFloatingObj* obj : Images()) GetObjectSize(*obj, canvas, Fonts.FontObjAt(obj->Pos), 0);
    CachedMaxWidth = TextRunWidth(canvas, 0, false, Len);
  }
  maxWidth = CachedMaxWidth;
  minWidth = std::min(MaxMinWidth, maxWidth);
}
