// The document's style sheet with its built-in default rules, and the cascade: the rules that fit
// an element by tag, class, id, pseudo-class and open ancestors, then its style attribute.
#include "engine/StyleSheet.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <string_view>

#include "engine/HtmlSections.h"
#include "engine/HtmlUtils.h"
#include "platform/Hash.h"
#include "platform/SysUtils.h"

// ---------------------------------------------------------------------------------------------
// Style sheet

namespace {
// Turns on the document root's hover looks, for roots that keep that switch.
template <class Root>
void TurnHoverOn(Root* root) {
  if constexpr (requires { root->HoverActive = true; }) {
    if (root) root->HoverActive = true;
  }
}
}  // namespace

TStyleList::TStyleList(TSectionList* sectionList) : SectionList(sectionList) {
  SetSorted(true);
  SetDuplicates(TDuplicates::dupAccept);
}

TStyleList::~TStyleList() { TStyleList::Clear(); }

int TStyleList::AddObject(std::string key, TObject* rule) {
  std::unique_ptr<TObject> owned(rule);
  if (auto* styleRule = dynamic_cast<TStyleRule*>(rule)) styleRule->Tag = key;
  int index = TStringList::AddObject(std::move(key), rule);
  owned.release();
  Changed();
  return index;
}

void TStyleList::Clear() {
  for (const Item& item : FWaiting) delete item.Obj;
  FWaiting.clear();
  FWaitingByKey.clear();
  for (const Item& item : FItems) delete item.Obj;
  TStringList::Clear();
  Changed();
  DescendantCounter = 10;
  DefaultProps = nullptr;
}

void TStyleList::Delete(int index) {
  TObject* rule = Objects(index);
  if (rule == DefaultProps) DefaultProps = nullptr;
  TStringList::Delete(index);
  Changed();
  delete rule;
}

TStyleRule* TStyleList::RuleAt(int index) const { return dynamic_cast<TStyleRule*>(Objects(index)); }

TStyleRule* TStyleList::FindRule(const std::string& key) {
  if (!FWaitingByKey.empty())
    if (auto it = FWaitingByKey.find(AnsiLowerCase(key)); it != FWaitingByKey.end()) return it->second;
  int at;
  return Find(key, at) ? RuleAt(at) : nullptr;
}

void TStyleList::AddWaitingRules() {
  if (FWaiting.empty()) return;
  auto before = [](const Item& a, const Item& b) { return AnsiCompareText(a.Str, b.Str) < 0; };
  // No two keys are equal ignoring case, so the sorted merge is the order insertion gives.
  std::sort(FWaiting.begin(), FWaiting.end(), before);
  std::vector<Item> merged;
  merged.reserve(FItems.size() + FWaiting.size());
  std::merge(std::make_move_iterator(FItems.begin()), std::make_move_iterator(FItems.end()),
             std::make_move_iterator(FWaiting.begin()), std::make_move_iterator(FWaiting.end()),
             std::back_inserter(merged), before);
  FItems = std::move(merged);
  FWaiting.clear();
  FWaitingByKey.clear();
  Changed();
}

TStyleList::TAddingRules::~TAddingRules() {
  if (--FList.FAddingDepth == 0) FList.AddWaitingRules();
}

TStyleRule* TStyleList::NewRule(const std::string& key) {
  auto* rule = new TStyleRule;
  AddObject(key, rule);
  return rule;
}

void TStyleList::AddRuleProperty(const std::string& key, const std::string& name, const std::string& value) {
  using P = PropertyIndex;
  PropertyIndex index;
  if (!LookUpPropertyIndex(name, index)) return;
  Changed();
  TStyleRule* rule = FindRule(key);
  std::unique_ptr<TStyleRule> fresh;
  if (!rule) {
    fresh = std::make_unique<TStyleRule>();
    rule = fresh.get();
  }
  TColor color;
  switch (index) {
    case P::BorderStyle:
      rule->Props.Set(P::BorderStyle, value);
      for (P side : {P::BorderTopStyle, P::BorderRightStyle, P::BorderBottomStyle, P::BorderLeftStyle})
        rule->Props.Set(side, value);
      break;
    case P::Color:
      if (ParseColor(value, false, color)) {
        if (key == ":link") {
          SetPseudoColor("hover", color);
          SetPseudoColor("visited", color);
        } else if (key == ":visited") {
          SetPseudoColor("hover", color);
        }
        rule->Props.Set(P::Color, PropValue(color));
      }
      break;
    case P::BackgroundColor:
    case P::BorderColor:
      rule->Props.Set(index, PropValue(ParseColor(value, false, color) ? color : clNone));
      break;
    case P::BorderTopStyle:
    case P::BorderRightStyle:
    case P::BorderBottomStyle:
    case P::BorderLeftStyle:
      rule->Props.Set(P::BorderStyle, value);
      rule->Props.Set(index, value);
      break;
    case P::Visibility:
      if (value == "visible")
        rule->Props.Set(index, PropValue(VisibilityVisible));
      else if (value == "hidden")
        rule->Props.Set(index, PropValue(VisibilityHidden));
      break;
    default:
      rule->Props.Set(index, value);
      break;
  }
  if (fresh && FAddingDepth > 0) {
    fresh->Tag = key;
    FWaitingByKey.emplace(AnsiLowerCase(key), fresh.get());
    FWaiting.push_back(Item{key, fresh.release()});
  } else if (fresh) {
    AddObject(key, fresh.release());
  }
  if (key.find(":hover") != std::string::npos) TurnHoverOn(SectionList);
}

TStyleRule* TStyleList::AddRuleCopy(const std::string& key, const TStyleRule& rule) {
  auto copy = std::make_unique<TStyleRule>();
  copy->Props = rule.Props;
  TStyleRule* result = copy.get();
  AddObject(key, copy.release());
  return result;
}

void TStyleList::SetPseudoColor(const std::string& pseudo, TColor color) {
  Changed();
  if (TStyleRule* rule = FindRule("::" + pseudo)) rule->Props.Set(PropertyIndex::Color, PropValue(color));
}

std::string TStyleList::NextDescendantNumber() { return IntToStr(DescendantCounter++); }

void TStyleList::LoadDefaultStyleSheet(const std::string& fontName, const std::string& preFontName, int pointSize,
                                       TColor fontColor, TColor linkColor, TColor visitedColor, TColor hoverColor,
                                       bool underlineLinks, TFontCharset charset, int marginHeight,
                                       int marginWidth) {
  using P = PropertyIndex;
  Clear();
  DefaultPointSize = pointSize;

  TStyleRule* r = NewRule("default");
  r->Props.Set(P::FontFamily, fontName);
  r->Props.Set(P::FontSize, PropValue(static_cast<double>(pointSize)));
  r->Props.Set(P::FontStyle, "none");
  r->Props.Set(P::FontWeight, "normal");
  r->Props.Set(P::TextAlign, "left");
  r->Props.Set(P::TextDecoration, "none");
  r->Props.Set(P::Color, PropValue(fontColor));
  r->Props.Set(P::MarginTop, PropValue(marginHeight));
  r->Props.Set(P::MarginBottom, PropValue(marginHeight));
  r->Props.Set(P::MarginLeft, PropValue(marginWidth));
  r->Props.Set(P::MarginRight, PropValue(marginWidth));
  r->Props.Set(P::Visibility, PropValue(VisibilityVisible));
  r->Charset = charset;
  DefaultProps = r;

  r = NewRule("::link");
  r->Props.Set(P::Color, PropValue(linkColor | PaletteRelative));
  r->Props.Set(P::TextDecoration, underlineLinks ? "underline" : "none");
  NewRule("::visited")->Props.Set(P::Color, PropValue(visitedColor | PaletteRelative));
  NewRule("::hover")->Props.Set(P::Color, PropValue(hoverColor | PaletteRelative));

  r = NewRule("pre");
  r->Props.Set(P::FontFamily, preFontName);
  r->Props.Set(P::FontSize, PropValue(pointSize * 10.0 / 12));
  r->Props.Set(P::FontStyle, "none");
  r->Props.Set(P::FontWeight, "normal");
  r->Props.Set(P::TextAlign, "left");
  r->Props.Set(P::TextDecoration, "none");

  r = NewRule("p");
  r->Props.Set(P::MarginTop, PropValue(PropAutoSpacing));
  r->Props.Set(P::MarginBottom, PropValue(PropAutoSpacing));
  NewRule("p 11pre")->Props.Set(P::MarginTop, PropValue(0));

  r = NewRule("ul");
  r->Props.Set(P::MarginLeft, PropValue(35));
  r->Props.Set(P::MarginTop, PropValue(0));
  r->Props.Set(P::MarginBottom, PropValue(0));
  r->Props.Set(P::ListStyleType, "blank");
  for (const char* key : {"ol", "menu", "dir"}) AddRuleCopy(key, *r);

  r = NewRule("dl");
  r->Props.Set(P::MarginLeft, PropValue(0));
  r->Props.Set(P::MarginTop, PropValue(0));
  r->Props.Set(P::MarginBottom, PropValue(0));
  r->Props.Set(P::ListStyleType, "none");

  r = NewRule("dd");
  r->Props.Set(P::MarginLeft, PropValue(40));
  r->Props.Set(P::MarginTop, PropValue(0));
  r->Props.Set(P::MarginBottom, PropValue(0));

  r = NewRule("blockquote");
  r->Props.Set(P::MarginLeft, PropValue(35));
  r->Props.Set(P::MarginTop, PropValue(PropAutoSpacing));
  r->Props.Set(P::MarginBottom, PropValue(14));

  r = NewRule("code");
  r->Props.Set(P::FontFamily, preFontName);
  r->Props.Set(P::FontSize, "0.833em");
  for (const char* key : {"tt", "kbd", "samp"}) AddRuleCopy(key, *r);

  r = NewRule("b");
  r->Props.Set(P::FontWeight, "bold");
  for (const char* key : {"strong", "th"}) AddRuleCopy(key, *r);

  r = NewRule("sup");
  r->Props.Set(P::FontSize, "75%");
  AddRuleCopy("sub", *r);

  NewRule("big")->Props.Set(P::FontSize, "1.25em");
  NewRule("small")->Props.Set(P::FontSize, "0.75em");
  NewRule("table")->Props.Set(P::TextAlign, "none");

  r = NewRule("i");
  r->Props.Set(P::FontStyle, "italic");
  for (const char* key : {"em", "cite", "var", "address"}) AddRuleCopy(key, *r);

  NewRule("u")->Props.Set(P::TextDecoration, "underline");
  r = NewRule("s");
  r->Props.Set(P::TextDecoration, "line-through");
  AddRuleCopy("strike", *r);

  r = NewRule("center");
  r->Props.Set(P::TextAlign, "center");
  AddRuleCopy("caption", *r);

  r = NewRule("input");
  r->Props.Set(P::FontFamily, "MS sans serif, sans-serif");
  r->Props.Set(P::FontSize, "10pt");
  r->Props.Set(P::FontStyle, "none");
  r->Props.Set(P::FontWeight, "normal");
  r->Props.Set(P::TextAlign, "left");
  r->Props.Set(P::TextDecoration, "none");
  r->Props.Set(P::Color, PropValue(fontColor));
  AddRuleCopy("select", *r);
  AddRuleCopy("textarea", *r)->Props.Set(P::FontFamily, preFontName);

  r = NewRule("hr");
  r->Props.Set(P::MarginLeft, PropValue(0));
  r->Props.Set(P::MarginRight, PropValue(0));
  r->Props.Set(P::MarginTop, PropValue(10));
  r->Props.Set(P::MarginBottom, PropValue(10));

  static const int headingSizes[6] = {24, 18, 14, 12, 10, 8};
  for (int h = 0; h < 6; ++h) {
    r = NewRule("h" + IntToStr(h + 1));
    r->Props.Set(P::FontSize, PropValue(headingSizes[h] * static_cast<double>(pointSize) / 12));
    r->Props.Set(P::MarginTop, PropValue(19));
    r->Props.Set(P::MarginBottom, PropValue(19));
    r->Props.Set(P::FontWeight, "bold");
  }
}

// ---------------------------------------------------------------------------------------------
// Cascade

namespace {
constexpr size_t MaxDescendantWords = 10;

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// One word of a descendant key, split into its parts, as views into the key.
struct KeyWord {
  std::string_view Tag, Class, ID, Pseudo;
};

// "tag.class#id:pseudo", any part left out.
KeyWord ReadKeyWord(std::string_view text) {
  KeyWord w;
  if (size_t colon = text.find(':'); colon != std::string_view::npos) {
    w.Pseudo = text.substr(colon + 1);
    text = text.substr(0, colon);
  }
  if (size_t hash = text.find('#'); hash != std::string_view::npos) {
    w.ID = text.substr(hash + 1);
    text = text.substr(0, hash);
  }
  if (size_t dot = text.find('.'); dot != std::string_view::npos) {
    w.Class = text.substr(dot + 1);
    text = text.substr(0, dot);
  }
  w.Tag = text;
  return w;
}

std::string_view TrimmedView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// The words of a key: the element's own word up to the first blank, then the ancestors from the
// nearest out, at most MaxDescendantWords in all (the last one takes the rest of the key). The
// nearest ancestor word carries the ancestor count and the sequence number in front, which are
// dropped. Gives the number of words; the views point into key.
size_t ReadKeyWords(std::string_view key, std::array<KeyWord, MaxDescendantWords>& words) {
  std::array<std::string_view, MaxDescendantWords> texts;
  size_t count = 0;
  std::string_view rest = key;
  while (count < MaxDescendantWords - 1) {
    size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) break;
    texts[count++] = rest.substr(0, blank);
    rest = TrimmedView(rest.substr(blank + 1));
  }
  texts[count++] = rest;
  if (count >= 2 && !texts[1].empty()) {
    size_t digits = 1;
    while (digits < texts[1].size() && texts[1][digits] >= '0' && texts[1][digits] <= '9') ++digits;
    texts[1].remove_prefix(digits);
  }
  for (size_t i = 0; i < count; ++i) words[i] = ReadKeyWord(texts[i]);
  return count;
}

// Every part the word gives equals the element's.
bool WordFits(const KeyWord& w, const std::string& tag, const std::string& cls, const std::string& id,
              const std::string& pseudo) {
  return (w.Tag.empty() || w.Tag == tag) && (w.Class.empty() || w.Class == cls) && (w.ID.empty() || w.ID == id) &&
         (w.Pseudo.empty() || w.Pseudo == pseudo);
}

std::string_view FirstWord(std::string_view key) { return key.substr(0, key.find(' ')); }

void AddWordParts(TAncestorFilter& filter, std::string_view tag, std::string_view cls, std::string_view id,
                  std::string_view pseudo) {
  using Part = TAncestorFilter::Part;
  if (!tag.empty()) filter.Add(Part::Tag, tag);
  if (!cls.empty()) filter.Add(Part::Class, cls);
  if (!id.empty()) filter.Add(Part::ID, id);
  if (!pseudo.empty()) filter.Add(Part::Pseudo, pseudo);
}

// A font size value in points: numbers as they are, text read against the parent size.
double SizeInPoints(const PropValue& v, double parentSize) {
  if (v.IsFloat() || v.IsInteger()) return v.AsFloat();
  return FontSizeToPoints(v.Text(), parentSize);
}

// A link's four font descriptions follow a font value that a rule has just set on the element.
void FollowLinkFonts(TProperties& props, PropertyIndex index) {
  using P = PropertyIndex;
  const PropValue& v = props.Props[index];
  const std::string& text = v.Text();
  for (ThtFontInfo& f : props.LinkStateFonts->Ar) {
    switch (index) {
      case P::FontFamily: {
        std::string face;
        if (InstalledFontName(props.Props[P::FontFamily].AsText(), face)) f.Name = face;
        break;
      }
      case P::FontSize:
        f.Size = FontPointSize(SizeInPoints(v, f.Size));
        break;
      case P::FontStyle:
        if (text == "italic" || text == "oblique")
          f.Style |= fsItalic;
        else if (text == "normal")
          f.Style &= ~fsItalic;
        break;
      case P::FontWeight: {
        int32_t weight;
        std::string w = v.AsText();
        if (w.find("bold") != std::string::npos)
          f.Style |= fsBold;
        else if (w.find("normal") != std::string::npos)
          f.Style &= ~fsBold;
        else if (ReadWholeNumber(w, weight) && weight >= 600)
          f.Style |= fsBold;
        break;
      }
      case P::TextDecoration:
        if (text == "underline")
          f.Style |= fsUnderline;
        else if (text == "line-through")
          f.Style |= fsStrikeOut;
        else if (text == "none")
          f.Style &= ~(fsUnderline | fsStrikeOut);
        break;
      case P::Color:
        if (v.IsInteger()) f.Color = v.AsInteger();
        break;
      case P::BackgroundColor:
        if (v.IsInteger()) f.TextBackground = v.AsInteger();
        break;
      default:
        break;
    }
  }
}

}  // namespace

void TAncestorFilter::Add(Part part, std::string_view text) {
  // FNV-1a over the part's kind and text; two bits of the 256 from separate parts of the hash.
  const uint64_t h = Fnv1a(text, (FnvOffsetBasis ^ static_cast<uint8_t>(part)) * FnvPrime);
  for (int shift : {0, 8}) {
    const unsigned bit = static_cast<unsigned>(h >> shift) & 255u;
    FBits[bit >> 6] |= uint64_t{1} << (bit & 63u);
  }
}

const std::vector<TStyleList::KeyFacts>& TStyleList::Facts() {
  if (!FFactsStale && FFacts.size() == static_cast<size_t>(Count())) return FFacts;
  FFacts.assign(static_cast<size_t>(Count()), KeyFacts{});
  FHasDescendantKeys = false;
  std::array<KeyWord, MaxDescendantWords> words;
  for (int i = 0; i < Count(); ++i) {
    KeyFacts& facts = FFacts[static_cast<size_t>(i)];
    const std::string& key = Strings(i);
    facts.Descendant = key.find(' ') != std::string::npos;
    if (!facts.Descendant) continue;
    FHasDescendantKeys = true;
    const size_t count = ReadKeyWords(key, words);
    for (size_t w = 1; w < count; ++w)
      AddWordParts(facts.Ancestors, words[w].Tag, words[w].Class, words[w].ID, words[w].Pseudo);
  }
  for (int i = Count() - 1; i >= 0; --i) {
    const bool sameAsNext = i + 1 < Count() && FirstWord(Strings(i)) == FirstWord(Strings(i + 1));
    FFacts[static_cast<size_t>(i)].GroupEnd = sameAsNext ? FFacts[static_cast<size_t>(i + 1)].GroupEnd : i + 1;
  }
  FFactsStale = false;
  return FFacts;
}

namespace {
// Whether MergeRule copies a rule's value at index i: not an empty one, nor one that a new set
// holds without its being given. Every set starts with the integer z-index 0, while a z-index
// from style text is text: the starting value is no given z-index and must not wipe one set by an
// earlier rule; a box value that was not given stays out likewise.
bool MergesValue(const PropValue& v, int i) {
  using P = PropertyIndex;
  if (v.IsEmpty()) return false;
  if (i == static_cast<int>(P::ZIndex) && v.IsInteger() && v.AsInteger() == 0) return false;
  if (i >= static_cast<int>(P::MarginTop) && i <= static_cast<int>(P::Left) && v.IsInteger() &&
      v.AsInteger() == PropNotSet)
    return false;
  return true;
}

// Copies one value of a rule into props, as MergeRule does for each.
void MergeValue(TProperties& props, const PropValue& v, int i) {
  using P = PropertyIndex;
  auto index = static_cast<P>(i);
  if (!MergesValue(v, i)) return;
  props.Props[i] = v;
  props.SetHere[i] = true;
  if (i >= static_cast<int>(P::MarginTop) && i <= static_cast<int>(P::Left)) return;  // box values: no link look
  switch (index) {
    case P::FontFamily:
    case P::FontSize:
    case P::FontStyle:
    case P::FontWeight:
    case P::TextDecoration:
    case P::Color:
    case P::BackgroundColor:
      if (props.IsLink && props.LinkStateFonts) FollowLinkFonts(props, index);
      break;
    default:
      break;
  }
}
}  // namespace

const TStyleList::ElementRules* TStyleList::RulesFor(const std::string& key) {
  if (FElementRulesCount != Count()) {
    ForgetElementRules();
    FElementRulesCount = Count();
  }
  auto it = FElementRules.find(key);
  return it == FElementRules.end() ? nullptr : &it->second;
}

namespace {
// The key under which the sheet remembers the rules of elements with that tag, class and
// pseudo-class (and no id).
std::string ElementRulesKey(std::string_view tag, std::string_view cls, std::string_view pseudo) {
  std::string key;
  key.reserve(tag.size() + cls.size() + pseudo.size() + 2);
  key.append(tag).append(1, '\0').append(cls).append(1, '\0').append(pseudo);
  return key;
}

}  // namespace

const TStyleList::ElementRules* TStyleList::RulesFor(std::string_view tag, std::string_view cls,
                                                     std::string_view pseudo) {
  if (FElementRulesCount == Count())
    for (const RecentRules& recent : FRecentRules)
      if (recent.Rules && recent.Tag == tag && recent.Class == cls && recent.Pseudo == pseudo) return recent.Rules;
  const ElementRules* rules = RulesFor(ElementRulesKey(tag, cls, pseudo));
  if (rules) {
    RecentRules& recent = FRecentRules[FNextRecent];
    FNextRecent = (FNextRecent + 1) % FRecentRules.size();
    recent.Tag = tag;
    recent.Class = cls;
    recent.Pseudo = pseudo;
    recent.Rules = rules;
  }
  return rules;
}

namespace {
// A remembered candidate list is looked up by the open elements' parts when it holds more than
// this many rules per open element: each look-up costs a few hashed finds per open element, and a
// shorter list is cheaper to scan with the filter. Lists that are never that long get no index.
constexpr size_t CandidatesPerOpenElement = 32;

// The key of a part in ElementRules::CandidateIndex::ByPart.
std::string PartKey(char kind, std::string_view text) {
  std::string key;
  key.reserve(text.size() + 1);
  key.append(1, kind).append(text);
  return key;
}

// Indexes a long candidate list by one part that an open element must have for each rule.
std::shared_ptr<const TStyleList::ElementRules::CandidateIndex> IndexCandidates(const std::vector<int>& candidates,
                                                                              const TStyleList& styles) {
  auto index = std::make_shared<TStyleList::ElementRules::CandidateIndex>();
  std::array<KeyWord, MaxDescendantWords> words;
  for (size_t place = 0; place < candidates.size(); ++place) {
    const size_t count = ReadKeyWords(styles.Strings(candidates[place]), words);
    std::string part;
    for (char kind : {'#', '.', 't', ':'}) {
      for (size_t w = 1; w < count && part.empty(); ++w) {
        const std::string_view text = kind == '#'   ? words[w].ID
                                      : kind == '.' ? words[w].Class
                                      : kind == 't' ? words[w].Tag
                                                    : words[w].Pseudo;
        if (!text.empty()) part = PartKey(kind, text);
      }
      if (!part.empty()) break;
    }
    if (part.empty())
      index->Unindexed.push_back(static_cast<int>(place));
    else
      index->ByPart[part].push_back(static_cast<int>(place));
  }
  return index;
}
}  // namespace

const TStyleList::ElementRules& TStyleList::Remember(std::string key, ElementRules rules) {
  if (FElementRules.size() >= 4096) ForgetElementRules();  // a page of endless distinct classes stays bounded
  FElementRulesCount = Count();
  if (rules.DescendantCandidates.size() > CandidatesPerOpenElement) {
    auto& index = FCandidateIndexes[rules.DescendantCandidates];
    if (!index) index = IndexCandidates(rules.DescendantCandidates, *this);
    rules.Index = index;
  }
  return FElementRules.insert_or_assign(std::move(key), std::move(rules)).first->second;
}

namespace {

// One element being styled: its selector parts and where its ancestors start on the stack.
class Cascade {
 public:
  Cascade(TProperties& props, TStyleList& styles, const std::string& tag, const std::string& cls,
          const std::string& id, const std::string& pseudo)
      : FProps(props), FStyles(styles), T(tag), C(cls), I(id), P(pseudo) {
    // The ancestors are the entries below the element on the property stack; a set that is not on
    // the stack (yet) has every entry above the defaults as ancestors.
    int self = ElementStack.LastIndexOf(&props);
    FHighestAncestor = (self >= 0 ? self : ElementStack.Count()) - 1;
  }

  // While set, the rules merged and the descendant candidates found are noted in it.
  TStyleList::ElementRules* Record = nullptr;

  void ApplyRulesForKey(const std::string& key) {
    int at;
    if (!FStyles.Find(key, at)) return;
    Merge(at);
    for (int i = at + 1; i < FStyles.Count() && FStyles.Strings(i) == key; ++i) Merge(i);
  }

  // Merges the rules that an earlier cascade of the same tag, class and pseudo-class found.
  void ApplyRemembered(const TStyleList::ElementRules& rules) {
    int ruleIndex = -1;
    const TStyleRule* rule = nullptr;
    for (const auto& [index, i] : rules.Values) {
      if (index != ruleIndex) {
        ruleIndex = index;
        rule = FStyles.RuleAt(index);
      }
      MergeValue(FProps, rule->Props[i], i);
    }
    if (rules.DescendantCandidates.empty()) return;
    const std::vector<TStyleList::KeyFacts>& facts = FStyles.Facts();
    auto tryCandidate = [&](int i) {
      if (OpenAncestors().MayHold(facts[static_cast<size_t>(i)].Ancestors)) MatchAncestors(i, FStyles.Strings(i));
    };
    if (!rules.Index ||
        rules.DescendantCandidates.size() <= CandidatesPerOpenElement * static_cast<size_t>(std::max(FHighestAncestor, 1))) {
      for (int i : rules.DescendantCandidates) tryCandidate(i);
      return;
    }
    // Only the candidates that some open element's part names can fit; they are tried in their
    // order in the list, as the full scan would.
    std::vector<int> places = rules.Index->Unindexed;
    auto gather = [&](char kind, const std::string& text) {
      if (text.empty()) return;
      auto it = rules.Index->ByPart.find(PartKey(kind, text));
      if (it != rules.Index->ByPart.end()) places.insert(places.end(), it->second.begin(), it->second.end());
    };
    for (int k = FHighestAncestor; k >= 1; --k) {
      const TProperties* e = ElementStack.PropsAt(k);
      gather('#', e->ID);
      gather('.', e->Class);
      gather('t', e->Tag);
      gather(':', e->Pseudo);
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    for (int place : places) tryCandidate(rules.DescendantCandidates[static_cast<size_t>(place)]);
  }

  void ScanDescendantRules(const std::string& prefix) {
    if (!FStyles.HasDescendantKeys()) return;  // only keys with ancestor words are merged here
    int at;
    FStyles.Find(prefix, at);
    const std::vector<TStyleList::KeyFacts>& facts = FStyles.Facts();
    // Keys with the same first word follow each other: the element's own word is read once for
    // each such group, and a rule whose ancestor words' parts the open elements lack is passed
    // without reading its key. The scan ends at the first key that does not start with the prefix
    // or whose own word shares no tag, class or pseudo-class with the element.
    while (at < FStyles.Count()) {
      const std::string& first = FStyles.Strings(at);
      if (!StartsWith(first, prefix)) return;
      const std::string_view word = FirstWord(first);
      const KeyWord self = ReadKeyWord(word);
      if (!(self.Tag == T || self.Class == C || self.Pseudo == P)) return;
      const bool fits = WordFits(self, T, C, I, P);
      const int end = facts[static_cast<size_t>(at)].GroupEnd;
      // Every key of the group starts with the prefix when the shared first word does.
      const bool groupStarts = prefix.size() <= word.size();
      if (groupStarts && !fits) {
        at = end;
        continue;
      }
      for (int i = at; i < end; ++i) {
        if (!groupStarts && i > at && !StartsWith(FStyles.Strings(i), prefix)) return;
        // Only a key with ancestor words is a descendant rule, and its ancestors matter only when
        // its own word fits.
        const TStyleList::KeyFacts& f = facts[static_cast<size_t>(i)];
        if (!fits || !f.Descendant) continue;
        if (Record) Record->DescendantCandidates.push_back(i);
        if (OpenAncestors().MayHold(f.Ancestors)) MatchAncestors(i, FStyles.Strings(i));
      }
      at = end;
    }
  }

  // Merges the rule when the key's ancestor words fit open elements, outwards in order.
  void MatchAncestors(int index, const std::string& key) {
    std::array<KeyWord, MaxDescendantWords> words;
    const size_t count = ReadKeyWords(key, words);
    size_t next = 1;
    for (int k = FHighestAncestor; k >= 1; --k) {
      const TProperties* e = ElementStack.PropsAt(k);
      if (!WordFits(words[next], e->Tag, e->Class, e->ID, e->Pseudo)) continue;
      if (++next == count) {
        // Not recorded: whether it fits depends on the open elements, so it is matched anew for
        // every element through the recorded candidates.
        MergeAt(index);
        break;
      }
    }
  }

 private:
  void Merge(int index) {
    if (const TStyleRule* rule = FStyles.RuleAt(index); rule && Record)
      for (const TStyleRule::Entry& e : rule->Props.Entries())
        if (MergesValue(e.Value, static_cast<int>(e.Index)))
          Record->Values.push_back({index, static_cast<uint8_t>(e.Index)});
    MergeAt(index);
  }
  void MergeAt(int index) {
    if (const TStyleRule* rule = FStyles.RuleAt(index)) MergeRule(FProps, *rule);
  }

  // The parts of the element's ancestors, gathered on first use.
  const TAncestorFilter& OpenAncestors() {
    if (!FAncestorsKnown) {
      for (int k = FHighestAncestor; k >= 1; --k) {
        const TProperties* e = ElementStack.PropsAt(k);
        AddWordParts(FAncestors, e->Tag, e->Class, e->ID, e->Pseudo);
      }
      FAncestorsKnown = true;
    }
    return FAncestors;
  }

  TProperties& FProps;
  TStyleList& FStyles;
  const std::string &T, &C, &I, &P;
  int FHighestAncestor;
  TAncestorFilter FAncestors;
  bool FAncestorsKnown = false;
};

// A temporary entry of the property stack, removed and freed when it goes.
class TemporaryEntry {
 public:
  explicit TemporaryEntry(int index) {
    std::unique_ptr<TProperties> props(ElementStack.NewProps());
    ElementStack.Insert(std::clamp(index, 0, ElementStack.Count()), props.get());
    FProps = props.release();
  }
  ~TemporaryEntry() {
    int at = ElementStack.LastIndexOf(FProps);
    if (at >= 0)
      ElementStack.RemoveProps(at);
    else
      delete FProps;
  }
  TemporaryEntry(const TemporaryEntry&) = delete;
  TemporaryEntry& operator=(const TemporaryEntry&) = delete;
  TProperties& operator*() const { return *FProps; }
  TProperties* operator->() const { return FProps; }
  int Index() const { return ElementStack.LastIndexOf(FProps); }

 private:
  TProperties* FProps;
};
}  // namespace


void MergeRule(TProperties& props, const TStyleRule& rule) {
  for (const TStyleRule::Entry& e : rule.Props.Entries()) MergeValue(props, e.Value, static_cast<int>(e.Index));
}

std::vector<DescendantWord> SplitDescendantKey(const std::string& key) {
  std::array<KeyWord, MaxDescendantWords> views;
  const size_t count = ReadKeyWords(key, views);
  std::vector<DescendantWord> words;
  words.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const KeyWord& v = views[i];
    words.push_back(
        DescendantWord{std::string(v.Tag), std::string(v.Class), std::string(v.ID), std::string(v.Pseudo)});
  }
  return words;
}

namespace {
// Merges the sheet's rules that fit the element: its own keys, later ones overwriting earlier ones
// (tag, pseudo-classes, classes, then ids), then the descendant rules.
void ApplySheet(Cascade& c, const std::string& T, const std::string& C, const std::string& I, const std::string& P) {
  c.ApplyRulesForKey(T);
  if (T == "a" && !P.empty()) c.ApplyRulesForKey("::" + P);
  if (!P.empty()) c.ApplyRulesForKey(":" + P);
  if (!C.empty()) {
    c.ApplyRulesForKey("." + C);
    c.ApplyRulesForKey(T + "." + C);
  }
  if (!P.empty()) c.ApplyRulesForKey(T + ":" + P);
  if (!C.empty() && !P.empty()) {
    c.ApplyRulesForKey("." + C + ":" + P);
    c.ApplyRulesForKey(T + "." + C + ":" + P);
  }
  if (!I.empty()) {
    c.ApplyRulesForKey("#" + I);
    c.ApplyRulesForKey(T + "#" + I);
    if (!C.empty()) c.ApplyRulesForKey("." + C + "#" + I);
    if (!P.empty()) {
      c.ApplyRulesForKey("#" + I + ":" + P);
      c.ApplyRulesForKey(T + "#" + I + ":" + P);
    }
    if (!C.empty()) c.ApplyRulesForKey(T + "." + C + "#" + I);
    c.ApplyRulesForKey("." + C + "#" + I + ":" + P);
    c.ApplyRulesForKey(T + "." + C + "#" + I + ":" + P);
  }

  // Descendant rules whose last word names the tag, the class or the pseudo-class. Without a class
  // (or pseudo-class) there is none to find among the keys that start with one.
  c.ScanDescendantRules(T);
  if (!C.empty()) c.ScanDescendantRules("." + C);
  if (!P.empty()) c.ScanDescendantRules(":" + P);
}
}  // namespace

void CascadeStyles(TProperties& props, TStyleList& styles, const std::string& tag, const std::string& cls,
                   const std::string& id, const std::string& pseudo, TStyleAttribute styleAttr) {
  const PropValue& size = props.Props[PropertyIndex::FontSize];
  const double parentSize = size.IsFloat() && size.AsFloat() > 0 ? size.AsFloat() : DefaultPointSize;
  const std::string &T = tag, &C = cls, &I = id, &P = pseudo;

  Cascade c(props, styles, tag, cls, id, pseudo);
  if (I.empty()) {
    // Elements without an id that share tag, class and pseudo-class take the same rules.
    if (const TStyleList::ElementRules* known = styles.RulesFor(T, C, P)) {
      c.ApplyRemembered(*known);
    } else {
      TStyleList::ElementRules found;
      c.Record = &found;
      ApplySheet(c, T, C, I, P);
      c.Record = nullptr;
      styles.Remember(ElementRulesKey(T, C, P), std::move(found));
    }
  } else {
    ApplySheet(c, T, C, I, P);
  }

  if (styleAttr) MergeRule(props, *styleAttr);

  PropValue& fontSize = props.Props[PropertyIndex::FontSize];
  if (!fontSize.IsFloat() && !fontSize.IsInteger())
    fontSize = PropValue(FontSizeToPoints(fontSize.Text(), parentSize));

  // Most elements have no class, id or pseudo-class: an empty text stays as it is.
  auto take = [](std::string& part, const std::string& value) {
    if (!(part.empty() && value.empty())) part = value;
  };
  take(props.Tag, tag);
  take(props.Class, cls);
  take(props.ID, id);
  take(props.Pseudo, pseudo);
  props.StyleAttrProps = std::move(styleAttr);

  if (P == "link") {
    if (!props.LinkStateFonts) props.LinkStateFonts = std::make_unique<TFontInfoArray>();
    int self = ElementStack.LastIndexOf(&props);
    FillLinkFonts(props, styles, self >= 0 ? self : ElementStack.PropStackTopIndex());
    props.IsLink = true;
  }
}

namespace {
void AppendBytes(std::string& key, const void* bytes, size_t count) {
  key.append(static_cast<const char*>(bytes), count);
}

void AppendText(std::string& key, std::string_view text) {
  const auto size = static_cast<uint32_t>(text.size());
  AppendBytes(key, &size, sizeof size);
  key.append(text);
}

void AppendValue(std::string& key, const PropValue& v) {
  if (v.IsInteger()) {
    const int32_t i = v.AsInteger();
    key += 'i';
    AppendBytes(key, &i, sizeof i);
  } else if (v.IsFloat()) {
    const double d = v.AsFloat();
    key += 'f';
    AppendBytes(key, &d, sizeof d);
  } else if (v.IsText()) {
    key += 't';
    AppendText(key, v.Text());
  } else {
    key += 'e';
  }
}

// Everything the three link-state cascades of FillLinkFonts read: the values the temporary sets
// inherit from the link, its selector parts and, when the sheet has descendant rules, the parts of
// the open elements below the temporary sets. Their font descriptions read nothing else.
std::string LinkContextKey(const TProperties& link, TStyleList& styles, int stackIndex) {
  static const std::vector<int> inherited = [] {
    std::vector<int> indexes;
    for (int i = 0; i < PropertyCount; ++i)
      if (IsInheritedProperty(i)) indexes.push_back(i);
    return indexes;
  }();
  std::string key;
  key.reserve(256);  // the usual key fits, made without growing
  AppendText(key, link.Tag);
  AppendText(key, link.Class);
  AppendText(key, link.ID);
  for (int i : inherited) AppendValue(key, link.Props[i]);
  AppendBytes(key, &link.TextBackground, sizeof link.TextBackground);
  AppendBytes(key, &link.Charset, sizeof link.Charset);
  // The open elements matter only through descendant rules whose own word may fit the visited or
  // hovered link: when the sheet has remembered that the link's tag and class with either
  // pseudo-class have none, they are left out.
  bool ancestorsMatter = styles.HasDescendantKeys();
  if (ancestorsMatter && link.ID.empty()) {
    ancestorsMatter = false;
    for (const char* pseudo : {"visited", "hover"}) {
      const TStyleList::ElementRules* rules = styles.RulesFor(link.Tag, link.Class, pseudo);
      if (!rules || !rules->DescendantCandidates.empty()) ancestorsMatter = true;
    }
  }
  key += ancestorsMatter ? 'a' : 'n';
  if (ancestorsMatter) {
    const int highest = std::min(stackIndex, ElementStack.Count() - 1);
    for (int k = 1; k <= highest; ++k) {
      const TProperties* e = ElementStack.PropsAt(k);
      AppendText(key, e->Tag);
      AppendText(key, e->Class);
      AppendText(key, e->ID);
      AppendText(key, e->Pseudo);
    }
  }
  return key;
}
}  // namespace

void FillLinkFonts(TProperties& link, TStyleList& styles, int stackIndex) {
  if (!link.LinkStateFonts) link.LinkStateFonts = std::make_unique<TFontInfoArray>();
  TFontInfoArray& fonts = *link.LinkStateFonts;
  link.FillFontInfo(fonts[TFontInfoArray::LinkFont]);
  // Links in equal contexts share their looks. A style attribute is the element's own and is not
  // shared; the link's font is still made, as measuring the em size on it would.
  std::string key;
  if (!link.StyleAttrProps) {
    key = LinkContextKey(link, styles, stackIndex);
    if (auto it = styles.LinkLooksByContext.find(key); it != styles.LinkLooksByContext.end()) {
      link.Font();
      fonts[TFontInfoArray::VisitedFont] = it->second.Visited;
      fonts[TFontInfoArray::VisitedHoverFont] = it->second.VisitedHover;
      fonts[TFontInfoArray::HoverFont] = it->second.Hover;
      return;
    }
  }
  {
    // Visited, then visited and hovered on top of it.
    TemporaryEntry visited(stackIndex + 1);
    visited->CopyInheritedProps(link);
    CascadeStyles(*visited, styles, link.Tag, link.Class, link.ID, "visited", link.StyleAttrProps);
    visited->TakeTextBackground();
    visited->FillFontInfo(fonts[TFontInfoArray::VisitedFont]);
    TemporaryEntry hovered(visited.Index() + 1);
    hovered->CopyInheritedProps(*visited);
    CascadeStyles(*hovered, styles, link.Tag, link.Class, link.ID, "hover", link.StyleAttrProps);
    hovered->TakeTextBackground();
    hovered->FillFontInfo(fonts[TFontInfoArray::VisitedHoverFont]);
  }
  TemporaryEntry hovered(stackIndex + 1);
  hovered->CopyInheritedProps(link);
  CascadeStyles(*hovered, styles, link.Tag, link.Class, link.ID, "hover", link.StyleAttrProps);
  hovered->TakeTextBackground();
  hovered->FillFontInfo(fonts[TFontInfoArray::HoverFont]);
  if (link.StyleAttrProps) return;
  if (styles.LinkLooksByContext.size() >= 4096) styles.LinkLooksByContext.clear();  // bounded
  styles.LinkLooksByContext.emplace(
      std::move(key), TStyleList::LinkLooks{fonts[TFontInfoArray::VisitedFont], fonts[TFontInfoArray::HoverFont],
                                            fonts[TFontInfoArray::VisitedHoverFont]});
}
