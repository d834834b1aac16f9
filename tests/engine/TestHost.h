// A document host for engine tests: margins and address expansion from its fields, requests and
// parse events through handlers that a test sets, and a record of what the document reported.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/DocumentHost.h"
#include "engine/SectionList.h"

class TestHost : public TDocumentHost {
 public:
  int MarginHeight = 5;
  int MarginWidth = 10;
  std::string Folder;  // put in front of every address the document expands

  std::function<void(const std::string& src, std::unique_ptr<TBitmap>& bitmap, TColor& color)> OnBitmapRequest;
  std::function<void(const std::string& src, const std::string*& stream)> OnImageRequest;
  std::function<void(const std::string& src, const std::string*& stream)> OnStreamRequest;
  std::function<void(const std::string& command, std::unique_ptr<TStringList> params, const char*& buffer,
                     int& size)>
      OnInclude;
  std::function<void(const std::string& name, const std::string& language, std::string script)> OnScript;
  std::function<void(const std::string& src, int loop, bool terminate)> OnSound;
  std::function<void(const std::string& httpEq, const std::string& name, const std::string& content)> OnMeta;

  std::vector<std::string> Errors;  // the error boxes shown
  std::vector<std::string> Copied;  // the texts copied to the clipboard, as UTF-8
  std::vector<TColor> Backgrounds;  // every background colour reported
  int Invalidations = 0;

  void GetDocumentMargins(int& marginHeight, int& marginWidth) override {
    marginHeight = MarginHeight;
    marginWidth = MarginWidth;
  }
  std::string ExpandDocumentPath(const std::string& url) override { return Folder + url; }
  bool AnswersBitmapRequest() override { return static_cast<bool>(OnBitmapRequest); }
  void BitmapRequest(const std::string& src, std::unique_ptr<TBitmap>& bitmap, TColor& color) override {
    OnBitmapRequest(src, bitmap, color);
  }
  bool AnswersImageRequest() override { return static_cast<bool>(OnImageRequest); }
  void ImageRequest(const std::string& src, const std::string*& stream) override { OnImageRequest(src, stream); }
  bool AnswersStreamRequest() override { return static_cast<bool>(OnStreamRequest); }
  void StreamRequest(const std::string& src, const std::string*& stream) override { OnStreamRequest(src, stream); }
  bool AnswersInclude() override { return static_cast<bool>(OnInclude); }
  void Include(const std::string& command, std::unique_ptr<TStringList> params, const char*& buffer,
               int& size) override {
    OnInclude(command, std::move(params), buffer, size);
  }
  bool AnswersScript() override { return static_cast<bool>(OnScript); }
  void Script(const std::string& name, const std::string& language, std::string script) override {
    OnScript(name, language, std::move(script));
  }
  void SoundRequest(const std::string& src, int loop, bool terminate) override {
    if (OnSound) OnSound(src, loop, terminate);
  }
  void Meta(const std::string& httpEq, const std::string& name, const std::string& content) override {
    if (OnMeta) OnMeta(httpEq, name, content);
  }
  void BackgroundChanged(TColor color) override { Backgrounds.push_back(color); }
  void InvalidatePaintPanel() override { ++Invalidations; }
  void ShowErrorBox(const std::string& message) override { Errors.push_back(message); }
  void CopyToClipboard(const std::string& utf8) override { Copied.push_back(utf8); }
};

// A document root with a test host of its own; the host is made before the root and goes after it.
struct TestHostHolder {
  TestHost Recorder;
};
class HostedRoot : public TestHostHolder, public TSectionList {
 public:
  HostedRoot() : TSectionList(&Recorder) {}
};
