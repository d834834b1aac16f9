// TDocViewer and links: following a clicked link that no handler claims (an anchor, an HTML file,
// a picture page), link addresses as full file names, anchors, the history and the visited list.
#include <algorithm>

#include "controls/DocViewer.h"
#include "platform/SysUtils.h"

namespace {

// The limit includes the '#' itself, because FollowLink copies from the hash onward; at most 254
// characters of the name survive.
constexpr size_t MaxAnchorLength = 255;
constexpr size_t ExtensionLength = 5;  // ".HTMLX" counts as ".HTML"

// Expects an upper-case extension with its dot, already cut to ExtensionLength, as FollowLink
// passes it.
bool IsHtmlExtension(const std::string& e) { return e == ".HTM" || e == ".HTML"; }

bool IsPictureExtension(const std::string& e) {
  return e == ".BMP" || e == ".GIF" || e == ".JPG" || e == ".JPEG" || e == ".PNG";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Following links

bool TDocViewer::FireHotSpotClick() {
  bool handled = false;
  if (OnHotSpotClick) OnHotSpotClick(this, FHoverURL, handled);
  return handled;
}

void TDocViewer::FollowLink() {
  if (FireHotSpotClick()) return;
  // Taken before any jump, because JumpToAnchor scrolls the view and PushHistory needs the place
  // the reader came from.
  const TSavedPosition p0 = SavedPosition();
  std::string u = FHoverURL;
  if (!u.empty() && u[0] == '#') {
    if (JumpToAnchor(u)) {
      PushHistory(FCurrentFile, FTitle, p0, nullptr, FDocKind);
      AddVisited(FCurrentFile + u);
    }
    return;
  }
  std::string anchor;
  const size_t hash = u.find('#');
  if (hash != std::string::npos) {
    // The anchor keeps its '#' and leaves u, so "page.htm#top" becomes "page.htm" and "#top". This
    // must come before the extension is read, or the anchor would be taken as part of it.
    anchor = u.substr(hash, MaxAnchorLength);
    u.erase(hash);
  }
  u = ExpandDocumentPath(u);
  const std::string ext = AnsiUpperCase(ExtractFileExt(u)).substr(0, ExtensionLength);
  if (IsHtmlExtension(ext)) {
    // A link into the open file only jumps and does not reload it. Without an anchor JumpToAnchor
    // gets an empty string and returns false, so such a link does nothing.
    if (u != FCurrentFile) {
      // Opening makes its own history entry; a missing file raises and leaves no visited entry.
      OpenFile(u + anchor);
      AddVisited(u + anchor);
    } else if (JumpToAnchor(anchor)) {
      PushHistory(FCurrentFile, FTitle, p0, nullptr, 0);
      AddVisited(u + anchor);
    }
  } else if (IsPictureExtension(ext)) {
    OpenImageFile(u);
  }
}

// Rooted paths come first, then drive paths and the "DosPath" base, which return without
// expansion; other addresses are joined to FBase, or to the current file's folder when FBase is
// empty. If QualifyDosPath leaves "b.htm" unchanged and the current file is C:\docs\a.htm with no
// base, the result is C:\docs\b.htm.
std::string TDocViewer::ExpandDocumentPath(const std::string& url) {
  std::string r = QualifyDosPath(TrimBlanks(url), FServerRoot);
  if (!r.empty() && (r[0] == '\\' || r[0] == '/')) return ExpandFileName(r);
  if ((r.size() > 1 && r[1] == ':') || AnsiSameText(FBase, "DosPath")) return r;
  if (!FBase.empty()) return ExpandFileName(UrlToDosPath(FBase) + r);
  return ExpandFileName(ExtractFilePath(FCurrentFile) + r);
}

bool TDocViewer::JumpToAnchor(const std::string& name) {
  if (name.empty() || !FAnchorList) return false;
  const std::string key = name[0] == '#' ? name.substr(1) : name;
  // The name is looked up in upper case, so the case used in the link doesn't matter.
  const int index = FAnchorList->IndexOf(AnsiUpperCase(key));
  if (index < 0) return false;
  // An anchor whose object is not a TIDObject still counts as found: the vertical position stays,
  // but the view returns to the left edge and the visit is recorded.
  if (auto* obj = dynamic_cast<TIDObject*>(FAnchorList->Objects(index))) ScrollToY(obj->TopY());
  SetHPosition(0);
  AddVisited(FCurrentFile + "#" + key);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Visited links

std::string TDocViewer::LinkRunUrl(const TFontObj& run) {
  // Builds addresses in the form FollowLink records, the full file name followed by any anchor, so
  // that they can be compared with visited entries.
  const std::string& url = run.UrlTarget().Url;
  if (!url.empty() && url[0] == '#') return FCurrentFile + url;
  return ExpandDocumentPath(url);
}

void TDocViewer::AddVisited(const std::string& url) {
  if (FFrame || FVisitedMaxCount == 0) return;
  const int i = FVisitedList.IndexOf(url);
  // The newest entry is at index 0, so an address already there needs neither moving nor marking.
  if (i == 0) return;
  // Only an address new to the list marks matching links in the loaded document; a known one just
  // moves to the front.
  if (i < 0) {
    for (TFontObj* run : FSectionList->LinkFonts)
      if (AnsiSameText(LinkRunUrl(*run), url)) run->SetVisited(true);
  } else {
    FVisitedList.Delete(i);
  }
  FVisitedList.Insert(0, url);
  while (FVisitedList.Count() > FVisitedMaxCount) FVisitedList.Delete(FVisitedList.Count() - 1);
}

void TDocViewer::MarkVisitedLinks() {
  if (FVisitedMaxCount == 0 || FVisitedList.Count() == 0) return;
  for (TFontObj* run : FSectionList->LinkFonts)
    if (FVisitedList.IndexOf(LinkRunUrl(*run)) >= 0) run->SetVisited(true);
}

// ---------------------------------------------------------------------------------------------
// History

void TDocViewer::PushHistory(const std::string& oldFile, const std::string& oldTitle, const TSavedPosition& oldPos,
                             std::unique_ptr<TFreeList<TStringList>> oldForms, uint8_t oldKind) {
  // The comparison is with the current file and position, so callers must jump or load first and
  // pass in the state they left.
  const bool same = oldFile == FCurrentFile;
  if (FHistoryMaxCount <= 0 || FCurrentFile.empty() || (same && FDocKind == oldKind && SavedPosition() == oldPos))
    return;  // the form values go with the scope
  if (FHistoryNames.Count() > 0 && !oldFile.empty()) {
    // Entry 0 becomes the document being left.
    FHistoryNames.PutString(0, oldFile);
    FHistoryTitles.PutString(0, oldTitle);
    PositionObj* left = FHistoryEntries[0];
    left->SavedPos = oldPos;
    left->DocKind = oldKind;
    // Form values are stored only when the document changes; for a jump within one file they are
    // dropped.
    left->FormValues = same ? nullptr : std::move(oldForms);
  }
  auto current = std::make_unique<PositionObj>();
  current->SavedPos = SavedPosition();
  current->DocKind = FDocKind;
  FHistoryNames.Insert(0, FCurrentFile);
  FHistoryTitles.Insert(0, FTitle);
  // The list takes over the raw pointer. The three history lists share one index per entry, so an
  // insertion or deletion in one must be matched in the others.
  FHistoryEntries.Insert(0, current.release());
  // With a maximum of 3, a fourth entry gives indexes 0 to 3, and index 3, the oldest, is removed
  // from the three lists.
  if (FHistoryNames.Count() > FHistoryMaxCount) {
    const int oldest = FHistoryMaxCount;
    FHistoryNames.Delete(oldest);
    FHistoryTitles.Delete(oldest);
    delete FHistoryEntries[oldest];
    FHistoryEntries.Delete(oldest);
  }
  if (OnHistoryChange) OnHistoryChange(this);
}

void TDocViewer::EraseHistory() {
  // Remembered before clearing, so that erasing an empty history raises no change event.
  const bool had = FHistoryNames.Count() > 0;
  FHistoryNames.Clear();
  FHistoryTitles.Clear();
  FHistoryEntries.Clear();
  FHistoryIndex = 0;
  if (had && OnHistoryChange) OnHistoryChange(this);
}
