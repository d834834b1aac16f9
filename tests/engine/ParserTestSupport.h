// What the parser tests share: a document with a host as far as the parse asks it, and the
// structure of a parsed document as a short text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/FontRuns.h"
#include "engine/HorzLine.h"
#include "engine/HtmlBlocks.h"
#include "engine/HtmlReader.h"
#include "engine/SectionList.h"
#include "engine/TextSection.h"
#include "platform/Graphics.h"
#include "TestHost.h"

// A document with a host as far as the parse asks it.
struct Doc {
  TestHost Viewer;
  std::unique_ptr<TSectionList> Root;

  explicit Doc(TFontCharset charset = 1) {
    Root = std::make_unique<TSectionList>(&Viewer);
    Root->ApplyDefaults("Liberation Serif", "Liberation Mono", 12, clBlack, clBlue, clPurple, clRed, clWhite, false,
                        true, charset, 5, 10);
  }

  void Parse(const std::string& html) { ParseHtmlBuffer(Root.get(), html.data(), static_cast<int>(html.size())); }

  TBodyBlock* Body() const { return dynamic_cast<TBodyBlock*>(Root->Items(0)); }
};

// The structure of a cell: blocks as tag[...], text sections as "text" (markers as \N), rules
// and page breaks by name.
inline std::string Dump(const TCellBasic& cell) {
  std::string out;
  for (TSectionBase* s : cell) {
    if (!out.empty()) out += ' ';
    if (auto* block = dynamic_cast<TBlock*>(s)) {
      out += (block->ContentCell->OwnersTag.empty() ? std::string("?") : block->ContentCell->OwnersTag) + "[" +
             Dump(*block->ContentCell) + "]";
    } else if (dynamic_cast<THorzLine*>(s)) {
      out += "rule";
    } else if (dynamic_cast<TPage*>(s)) {
      out += "page";
    } else if (auto* section = dynamic_cast<TSection*>(s)) {
      out += '"';
      for (char c : section->Text) out += (c >= 0 && c < 32) ? "\\" + std::to_string(c) : std::string(1, c);
      out += '"';
    } else {
      out += "#";
    }
  }
  return out;
}

inline std::string BodyDump(const Doc& d) { return Dump(*d.Body()->ContentCell); }

// Every text section of a cell, in document order.
inline void CollectSections(const TCellBasic& cell, std::vector<TSection*>& out) {
  for (TSectionBase* s : cell) {
    if (auto* block = dynamic_cast<TBlock*>(s))
      CollectSections(*block->ContentCell, out);
    else if (auto* section = dynamic_cast<TSection*>(s))
      out.push_back(section);
  }
}

inline std::vector<TSection*> Sections(const Doc& d) {
  std::vector<TSection*> out;
  CollectSections(*d.Root, out);
  return out;
}

// The font run in force at the first occurrence of text.
inline TFontObj* RunAt(const Doc& d, const std::string& text) {
  for (TSection* s : Sections(d)) {
    size_t pos = s->Text.find(text);
    if (pos != std::string::npos) return s->Fonts.FontObjAt(static_cast<int>(pos));
  }
  ADD_FAILURE() << "no text " << text;
  return nullptr;
}

inline TMyFont& FontAt(const Doc& d, const std::string& text) {
  static TMyFont none;
  TFontObj* run = RunAt(d, text);
  return run ? *run->RunFont : none;
}

// Every section of type T in the cell and the blocks below it, in document order.
template <class T>
void CollectOf(const TCellBasic& cell, std::vector<T*>& out) {
  for (TSectionBase* s : cell) {
    if (auto* found = dynamic_cast<T*>(s)) out.push_back(found);
    if (auto* block = dynamic_cast<TBlock*>(s)) CollectOf(*block->ContentCell, out);
  }
}

template <class T>
std::vector<T*> SectionsOf(const TSectionList& root) {
  std::vector<T*> out;
  CollectOf(root, out);
  return out;
}

template <class T>
std::vector<T*> SectionsOf(const Doc& d) {
  return SectionsOf<T>(*d.Root);
}

// How many blocks deep the body's last child goes.
inline int LastChildDepth(const Doc& d) {
  int depth = 0;
  const TCellBasic* cell = d.Body()->ContentCell.get();
  for (;;) {
    const TBlock* inner = nullptr;
    for (TSectionBase* s : *cell)
      if (auto* b = dynamic_cast<TBlock*>(s)) inner = b;
    if (!inner) return depth;
    ++depth;
    cell = inner->ContentCell.get();
  }
}
