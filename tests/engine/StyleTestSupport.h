// What the style tests share: the viewer's default style sheet, and the parser's property stack
// built by hand (entry 0 from the "default" rule, then one entry per open element, inherited and
// cascaded as the parser does it).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/StyleBase.h"
#include "engine/StyleSheet.h"

// The viewer's default settings.
inline void LoadViewerDefaults(TStyleList& sheet) {
  sheet.LoadDefaultStyleSheet("Times New Roman", "Courier New", 12, clBtnText, 0xFF0000, 0x800080, 0xFF0000, true,
                              DEFAULT_CHARSET, 5, 10);
}

class StyleStackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ElementStack.Clear();
    LoadViewerDefaults(Sheet);
    auto* bottom = new TProperties;
    bottom->InitDefaultProps(*Sheet.DefaultProps);
    ElementStack.Add(bottom);
  }
  void TearDown() override { ElementStack.Clear(); }

  // Opens an element the way the parser does; the caller pops it.
  TProperties& Push(const std::string& tag, const std::string& cls = "", const std::string& id = "",
                    const std::string& pseudo = "", TStyleAttribute styleAttr = nullptr) {
    auto* props = new TProperties;
    ElementStack.Add(props);
    props->CopyInheritedProps(*ElementStack.PropsAt(ElementStack.Count() - 2));
    CascadeStyles(*props, Sheet, tag, cls, id, pseudo, std::move(styleAttr));
    return *props;
  }
  void Pop() { ElementStack.RemoveProps(ElementStack.PropStackTopIndex()); }

  TStyleList Sheet{nullptr};
};
