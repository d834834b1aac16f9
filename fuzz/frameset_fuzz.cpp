// Fuzz target of frame-set documents: the frame-set test and the frame-set parse over arbitrary
// bytes, into a viewer that keeps the sets it is asked for and checks the order of the callbacks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/FrameSetReader.h"
#include "platform/Controls.h"

namespace {

struct FuzzSet : TObject {
  int Children = 0;
  bool Closed = false;
};

class FuzzViewer : public TFrameSetViewerBase {
 public:
  FuzzViewer() { Sets.push_back(std::make_unique<FuzzSet>()); }
  void AppendFrame(TObject* frameSet, TAttributeList& attributes, const std::string&) override {
    for (const TAttribute* a : attributes) Bytes += a->Text.size();
    ++Check(frameSet)->Children;
  }
  TObject* NewSubFrameSet(TObject* frameSet) override {
    FuzzSet* set = Check(frameSet);
    if (set->Children >= 20) return nullptr;
    ++set->Children;
    Sets.push_back(std::make_unique<FuzzSet>());
    return Sets.back().get();
  }
  void ApplyFrameSetAttributes(TObject* frameSet, TAttributeList& attributes) override {
    Check(frameSet)->Closed = false;
    for (const TAttribute* a : attributes) Bytes += a->Text.size();
  }
  void CloseFrameSet(TObject* frameSet) override { Check(frameSet)->Closed = true; }
  void FrameSetMeta(TObject* frameSet, const std::string& a, const std::string& b, const std::string& c) override {
    Check(frameSet);
    Bytes += a.size() + b.size() + c.size();
  }

  // Every set passed back must be one this viewer made.
  FuzzSet* Check(TObject* frameSet) {
    for (auto& set : Sets)
      if (set.get() == frameSet) return set.get();
    std::abort();
  }

  std::vector<std::unique_ptr<FuzzSet>> Sets;
  size_t Bytes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureWidgetApplication();
  const char* text = reinterpret_cast<const char*>(data);
  bool isSet = IsFrameSetDocument(SourceBuffer, std::string(), nullptr, nullptr, text, static_cast<int>(size));
  FuzzViewer viewer;
  viewer.ParseFrameSetDocument(
      viewer.Sets[0].get(), SourceBuffer, "/fuzz/set.html", nullptr, nullptr, text, static_cast<int>(size));
  // Every set that was opened was closed, however the source ended.
  for (auto& set : viewer.Sets)
    if (set.get() != viewer.Sets[0].get() && !set->Closed) std::abort();
  (void)isSet;
  return 0;
}
