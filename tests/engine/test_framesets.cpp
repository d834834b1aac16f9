// Tests of the frame-set test and the frame-set parse: what tells a frame-set document apart, the
// order and arguments of the four callbacks, the head elements, and the limits on nesting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/FrameSetReader.h"
#include "platform/Controls.h"

namespace {

// Feeds in-memory frame-set sources to IsFrameSetDocument and ParseFrameSetDocument and checks
// what comes back. During a parse the engine hands RecordingViewer an opaque set pointer with each
// callback; the viewer casts it back to a RecSet and turns the call into a line of text, which the
// tests compare as a whole or by its tail. The outermost set is made by the viewer's constructor,
// nested ones by NewSubFrameSet, and Sets owns them all. Title and base values don't pass through
// the viewer: the tests read them from globals after the parse. The widget application is set up
// once, before the first test.
class WidgetEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { EnsureWidgetApplication(); }
};
// The call has to run during static initialization, so the environment is registered before the
// tests start; googletest then owns the object, which is why nothing here deletes it.
const auto* const Environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment);

// A set of the recording viewer: its id and the callbacks it received, in order.
struct RecSet : TObject {
  int Id = 0;
  // Counts frames and nested sets together; NewSubFrameSet compares the sum with ChildLimit.
  int Children = 0;
};

// Records every callback as one line: "attrs 1 ROWS=*,*", "frame 1 SRC=a.html", "sub 1->2",
// "close 2".
class RecordingViewer : public TFrameSetViewerBase {
 public:
  RecordingViewer() { Sets.push_back(std::make_unique<RecSet>()); Sets[0]->Id = 1; }

  void AppendFrame(TObject* frameSet, TAttributeList& attributes, const std::string& documentName) override {
    // The unchecked cast holds because every set pointer the parse is given comes from Sets.
    auto* set = static_cast<RecSet*>(frameSet);
    ++set->Children;
    std::string line = "frame " + std::to_string(set->Id);
    // Only the attribute texts are joined, in list order: <frame src=top.html name=top> in set 1
    // is logged as "frame 1 top.html top".
    for (const TAttribute* a : attributes) line += " " + a->Text;
    Log.push_back(line);
    DocumentName = documentName;
  }
  TObject* NewSubFrameSet(TObject* frameSet) override {
    auto* set = static_cast<RecSet*>(frameSet);
    // A refusal leaves no trace: it returns before the count, Sets or Log change.
    if (set->Children >= ChildLimit) return nullptr;
    ++set->Children;
    // Each set is allocated separately, so pointers already handed out stay valid when the vector
    // grows.
    Sets.push_back(std::make_unique<RecSet>());
    // Taken after the push, so an id is the set's index plus one: the first nested set gets 2.
    Sets.back()->Id = static_cast<int>(Sets.size());
    Log.push_back("sub " + std::to_string(set->Id) + "->" + std::to_string(Sets.back()->Id));
    return Sets.back().get();
  }
  void ApplyFrameSetAttributes(TObject* frameSet, TAttributeList& attributes) override {
    std::string line = "attrs " + std::to_string(static_cast<RecSet*>(frameSet)->Id);
    for (const TAttribute* a : attributes) line += " " + a->Text;
    Log.push_back(line);
  }
  void CloseFrameSet(TObject* frameSet) override {
    Log.push_back("close " + std::to_string(static_cast<RecSet*>(frameSet)->Id));
  }

  void FrameSetMeta(TObject* frameSet, const std::string& httpEq, const std::string& name,
                    const std::string& content) override {
    Metas.push_back(std::to_string(static_cast<RecSet*>(frameSet)->Id) + ":" + httpEq + "|" + name + "|" + content);
  }

  void Parse(const std::string& text) {
    ParseFrameSetDocument(Sets[0].get(), SourceBuffer, "/docs/set.html", nullptr, nullptr, text.data(),
                          static_cast<int>(text.size()));
  }

  std::vector<std::unique_ptr<RecSet>> Sets;
  std::vector<std::string> Log;
  std::vector<std::string> Metas;  // "set:http-equiv|name|content"
  std::string DocumentName;
  // High enough not to interfere unless a test lowers it; the deep nesting test puts only two
  // children in a set.
  int ChildLimit = 20;
};

bool IsSet(const std::string& text) {
  return IsFrameSetDocument(SourceBuffer, std::string(), nullptr, nullptr, text.data(),
                            static_cast<int>(text.size()));
}

TEST(FrameSetTest, TellsFrameSetsFromOrdinaryDocuments) {
  struct Case {
    const char* Text;
    bool Expected;
  } cases[] = {
      {"<html><head><title>x</title></head><frameset rows=*><frame></frameset>", true},
      {"<frameset>", true},
      {"<script><frameset></script><p>text", false},  // a FRAMESET in a script does not count
      {"<script>var a = '<body>';</script><frameset>", true},
      {"<body><frameset>", false},
      {"<h2>x</h2><frameset>", false},
      {"<table><frameset>", false},
      {"<div><b>bold</b></div><frameset>", true},  // not body content of the stop set
      {"plain text only", false},
      {"", false},
      {"<!-- open comment <frameset>", false},  // a comment open to the end fails quietly
      {"<!--#include file=x--><frameset>", true},  // include commands are comments here
  };
  for (const Case& c : cases) EXPECT_EQ(IsSet(c.Text), c.Expected) << c.Text;
}

TEST(FrameSetTest, MissingSourcesAnswerFalseAndMissingFilesRaise) {
  EXPECT_FALSE(IsFrameSetDocument(SourceStrings, std::string(), nullptr, nullptr, nullptr, 0));
  EXPECT_FALSE(IsFrameSetDocument(SourceStream, std::string(), nullptr, nullptr, nullptr, 0));
  // A null buffer answers false even with a length of 5.
  EXPECT_FALSE(IsFrameSetDocument(SourceBuffer, std::string(), nullptr, nullptr, nullptr, 5));
  TStringList lines;
  lines.Add("<title>t</title>");
  lines.Add("<frameset cols=*,*>");
  EXPECT_TRUE(IsFrameSetDocument(SourceStrings, std::string(), &lines, nullptr, nullptr, 0));
  std::string stream = "<frameset>";
  EXPECT_TRUE(IsFrameSetDocument(SourceStream, std::string(), nullptr, &stream, nullptr, 0));
  EXPECT_THROW(IsFrameSetDocument(SourceFile, "/no/such/dir/set.html", nullptr, nullptr, nullptr, 0),
               EFOpenError);
}

TEST(FrameSetParse, CallbacksComeInDocumentOrder) {
  RecordingViewer viewer;
  // Of the six frames only three may be reported: those inside NOFRAMES and SCRIPT and the one
  // after BODY must leave no line.
  viewer.Parse(
      "<title>Frames</title><base href='/base/' target=main>"
      "<frameset rows='20%,*'><frame src=top.html name=top>"
      "<frameset cols=*,*><frame src=a.html><noframes><frame src=hidden.html></noframes>"
      "<script><frame src=script.html></script><frame src=b.html></frameset>"
      "</frameset><body><frame src=after-body.html>");
  std::vector<std::string> expected = {"attrs 1 20%,*", "frame 1 top.html top", "sub 1->2", "attrs 2 *,*",
                                       "frame 2 a.html",  "frame 2 b.html",       "close 2",  "close 1"};
  EXPECT_EQ(viewer.Log, expected);
  EXPECT_EQ(viewer.DocumentName, "/docs/set.html");
  EXPECT_EQ(ParsedTitle, "Frames");
  EXPECT_EQ(ParsedBase, "/base/");
  EXPECT_EQ(ParsedBaseTarget, "main");
}

// Both outer sets are logged under id 1 with no "sub" line between them, so the root set is closed
// and then given attributes again.
TEST(FrameSetParse, SecondFrameSetGoesIntoTheSameSetAndMetaReachesTheHandler) {
  RecordingViewer viewer;
  viewer.Parse(
      "<meta http-equiv=refresh content='5; url=next.html'><bgsound src=x.wav>"
      "<frameset rows=*><frame src=a.html></frameset><frameset cols=*,*><frame src=b.html></frameset>");
  std::vector<std::string> expected = {"attrs 1 *", "frame 1 a.html", "close 1",
                                       "attrs 1 *,*", "frame 1 b.html", "close 1"};
  EXPECT_EQ(viewer.Log, expected);
  EXPECT_EQ(viewer.Metas, std::vector<std::string>{"1:refresh||5; url=next.html"});
}

TEST(FrameSetParse, OpenSetsAreClosedWhenTheSourceEndsOrFails) {
  // The end of the source inside two sets, and a comment left open, which ends the parse.
  for (const char* text : {"<frameset rows=*,*><frame><frameset><frame>",
                           "<frameset rows=*,*><frame><frameset><frame><!-- never closed"}) {
    RecordingViewer viewer;
    viewer.Parse(text);
    // Stops the test here if the log is too short, since size() - 2 is unsigned and would wrap
    // around.
    ASSERT_GE(viewer.Log.size(), 2u) << text;
    EXPECT_EQ(viewer.Log[viewer.Log.size() - 2], "close 2") << text;
    EXPECT_EQ(viewer.Log.back(), "close 1") << text;
  }
}

TEST(FrameSetParse, NestingIsCappedAndRefusedSetsAreSkippedWhole) {
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<frameset><frame src=f" + std::to_string(i) + ">";
  RecordingViewer viewer;
  viewer.Parse(deep);
  // Sets includes the root, so the cap counts the outermost set as one level.
  EXPECT_EQ(static_cast<int>(viewer.Sets.size()), MaxFrameSetNesting);
  int frames = 0;
  // rfind from position 0 is a prefix test; its bool result adds 0 or 1.
  for (const std::string& line : viewer.Log) frames += line.rfind("frame ", 0) == 0;
  EXPECT_EQ(frames, MaxFrameSetNesting);

  // A nested set the viewer refuses is stepped over with its content, its own sets included.
  RecordingViewer full;
  // Frame a uses up the single place, so the nested set is refused. AppendFrame has no limit, so d
  // is still logged; it reaches set 1 only if the skipping pairs the inner end tags, as otherwise
  // the second </frameset> would close set 1 before d.
  full.ChildLimit = 1;
  full.Parse("<frameset><frame src=a><frameset><frame src=b><frameset><frame src=c></frameset></frameset>"
             "<frame src=d></frameset>");
  std::vector<std::string> expected = {"attrs 1", "frame 1 a", "frame 1 d", "close 1"};
  EXPECT_EQ(full.Log, expected);
}

}  // namespace
