// The style sheet of one document (selector keys with their rules, the built-in default rules) and
// the cascade that merges the fitting rules into an element's property set.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/StyleBase.h"
#include "platform/Classes.h"

class TSectionList;

// A small set of the tags, classes, ids and pseudo-classes of elements, kept as bits: a word that
// it lacks is surely absent, one that it holds is probably present. The descendant-rule scan
// rejects a rule at once when the open elements lack one of its ancestor words' parts.
class TAncestorFilter {
 public:
  enum class Part : uint8_t { Tag, Class, ID, Pseudo };
  void Add(Part part, std::string_view text);
  // Whether every part added to other may be in this set.
  bool MayHold(const TAncestorFilter& other) const {
    for (size_t i = 0; i < FBits.size(); ++i)
      if (other.FBits[i] & ~FBits[i]) return false;
    return true;
  }

 private:
  std::array<uint64_t, 4> FBits{};
};

// Selector keys, sorted ignoring case with duplicates accepted, each owning its rule.
class TStyleList : public TStringList {
 public:
  explicit TStyleList(TSectionList* sectionList);
  ~TStyleList() override;
  TStyleList(const TStyleList&) = delete;
  TStyleList& operator=(const TStyleList&) = delete;

  TSectionList* SectionList;  // not owned; a ":hover" rule turns its HoverActive on
  int DescendantCounter = 10;
  TStyleRule* DefaultProps = nullptr;  // the "default" rule, owned through the list

  // Inserts the key with its rule (a TStyleRule, owned from now on) and gives the rule the key
  // as its Tag.
  int AddObject(std::string key, TObject* rule) override;
  void Clear() override;
  void Delete(int index) override;

  TStyleRule* RuleAt(int index) const;
  // While one lives, the rules that AddRuleProperty makes for keys new to the list wait aside and
  // join the sorted list together when the last one goes, in the places one-by-one insertion would
  // have given them: a sheet of many rules would otherwise insert each into the middle of the list.
  // Rules waiting are found by AddRuleProperty and SetPseudoColor as if they were in the list;
  // nothing else may read the list meanwhile.
  class TAddingRules {
   public:
    explicit TAddingRules(TStyleList& list) : FList(list) { ++FList.FAddingDepth; }
    ~TAddingRules();
    TAddingRules(const TAddingRules&) = delete;
    TAddingRules& operator=(const TAddingRules&) = delete;

   private:
    TStyleList& FList;
  };
  // Adds or changes one property of the rule for key.
  void AddRuleProperty(const std::string& key, const std::string& name, const std::string& value);
  // A new rule with the values of rule, added under key.
  TStyleRule* AddRuleCopy(const std::string& key, const TStyleRule& rule);
  // Sets the colour of the built-in rule "::" + pseudo when it exists.
  void SetPseudoColor(const std::string& pseudo, TColor color);
  std::string NextDescendantNumber();

  // What the descendant-rule scan knows of the key at each index, kept until the keys change.
  struct KeyFacts {
    int GroupEnd = 0;            // one past the last of the keys that follow with the same first word
    bool Descendant = false;     // the key has ancestor words
    TAncestorFilter Ancestors;   // every part of its ancestor words
  };
  const std::vector<KeyFacts>& Facts();
  // Whether any key has ancestor words.
  bool HasDescendantKeys() { return Facts(), FHasDescendantKeys; }

  // The visited, hover and visited-and-hovered looks of links, by what they depend on: the
  // link's inherited values, selector parts and (when the sheet has descendant rules) the open
  // elements' parts. Emptied whenever the sheet changes.
  struct LinkLooks {
    ThtFontInfo Visited, Hover, VisitedHover;
  };
  std::unordered_map<std::string, LinkLooks> LinkLooksByContext;

  // What the sheet's keys give an element by its tag, class and pseudo-class alone (elements with
  // an id are not kept, as ids rarely repeat): the values of the rules that its own keys name (rule
  // index, property index), in the order they are merged, and the descendant rules whose own word
  // fits it, whose ancestor words are matched against the open elements each time. Emptied
  // whenever the sheet changes.
  struct ElementRules {
    std::vector<std::pair<int, uint8_t>> Values;
    std::vector<int> DescendantCandidates;
    // For a long candidate list: the candidates' places in it by one part that some open element
    // must have for the rule to fit (a part of an ancestor word: id first, then class, tag,
    // pseudo-class), keyed by the part's kind letter and text; Unindexed holds the places of rules
    // whose ancestor words name no part. Lets an element try only the rules that its open
    // elements' parts name, instead of every candidate. Entries with equal candidate lists (the
    // elements of one tag with many classes) share one index.
    struct CandidateIndex {
      std::unordered_map<std::string, std::vector<int>> ByPart;
      std::vector<int> Unindexed;
    };
    std::shared_ptr<const CandidateIndex> Index;  // none for a short list
  };
  // The entry for the key, or nullptr; Remember stores one (bounded in number).
  const ElementRules* RulesFor(const std::string& key);
  // The entry for elements with that tag, class and pseudo-class; the few found last are found
  // again without making their key.
  const ElementRules* RulesFor(std::string_view tag, std::string_view cls, std::string_view pseudo);
  const ElementRules& Remember(std::string key, ElementRules rules);
  void LoadDefaultStyleSheet(const std::string& fontName, const std::string& preFontName, int pointSize,
                             TColor fontColor, TColor linkColor, TColor visitedColor, TColor hoverColor,
                             bool underlineLinks, TFontCharset charset, int marginHeight, int marginWidth);

 private:
  TStyleRule* NewRule(const std::string& key);
  // The rule that Find gives for key, or one waiting under a key equal to it ignoring case.
  TStyleRule* FindRule(const std::string& key);
  // Puts the waiting rules into the list.
  void AddWaitingRules();
  void Changed() {
    FFactsStale = true;
    LinkLooksByContext.clear();
    ForgetElementRules();
  }
  void ForgetElementRules() {
    FElementRules.clear();
    FCandidateIndexes.clear();
    for (RecentRules& recent : FRecentRules) recent.Rules = nullptr;
  }
  std::unordered_map<std::string, ElementRules> FElementRules;
  // The indexes of the entries' long candidate lists, by the list.
  std::map<std::vector<int>, std::shared_ptr<const ElementRules::CandidateIndex>> FCandidateIndexes;
  struct RecentRules {
    std::string Tag, Class, Pseudo;
    const ElementRules* Rules = nullptr;  // an entry of FElementRules; none when empty
  };
  std::array<RecentRules, 8> FRecentRules;
  size_t FNextRecent = 0;
  int FElementRulesCount = 0;  // the number of keys the entries were made with
  std::vector<KeyFacts> FFacts;
  bool FFactsStale = true;
  bool FHasDescendantKeys = false;
  int FAddingDepth = 0;
  std::vector<Item> FWaiting;  // keys distinct from each other and from the list's, ignoring case
  std::unordered_map<std::string, TStyleRule*> FWaitingByKey;  // by the key in lower case
};

// One word of a descendant key.
struct DescendantWord {
  std::string Tag, Class, ID, Pseudo;
};

// Applies the style sheet and the style attribute to props (just filled from its parent), resolves
// its font size and, for a link, builds the four link-state fonts.
void CascadeStyles(TProperties& props, TStyleList& styles, const std::string& tag, const std::string& cls,
                   const std::string& id, const std::string& pseudo, TStyleAttribute styleAttr);
// Copies every value that rule (a sheet's rule or a style attribute) sets into props; a link's four
// fonts follow the font values.
void MergeRule(TProperties& props, const TStyleRule& rule);
// The words of a descendant key (at most 10): the element first, then its ancestors outwards.
std::vector<DescendantWord> SplitDescendantKey(const std::string& key);
// Fills the four link-state fonts of link, whose index on the property stack is stackIndex.
void FillLinkFonts(TProperties& link, TStyleList& styles, int stackIndex);
