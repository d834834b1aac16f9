// TVandrelF, the program's main window: toolbar, menus, status bar, the frame viewer and the
// sidebar viewer, the settings applied at start-up, every command, the links that leave the
// viewers, the Date include, saved forms and the navigation trees of sidebar panels.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/FileLaunch.h"
#include "app/NavTree.h"
#include "app/Settings.h"
#include "app/VandrelRules.h"
#include "controls/DocViewer.h"
#include "controls/FrameSetViewer.h"
#include "platform/ComCtrls.h"
#include "platform/CommonDialogs.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

// The status bar's word when the document shown has no page to preview or print.
constexpr const char* NothingToPrint = "Nothing to print";

class TVandrelF : public TForm {
 public:
  // Builds the window from its layout and runs FormCreate; args are the command-line arguments
  // after the program's name. The data folder is the program's own unless appDir names one.
  explicit TVandrelF(std::vector<std::string> args, std::string appDir = "");
  ~TVandrelF() override;

  // ---- the components, in the order the layout makes them
  TImageList ImageList1{16, 16};
  TMainMenu MainMenu1;
  TMenuItem *File1, *Open1, *OpenImage1, *Reload1, *PrintPreview1, *Exit1;
  TMenuItem *Edit1, *Copy1, *SelectAll1, *Search1, *Find1, *Help1, *Contents1, *About1, *WebSite1;
  std::unique_ptr<TToolBar> ToolBar1;
  TToolButton *btnopen = nullptr, *btnback = nullptr, *bntreload = nullptr, *btnfwd = nullptr,
              *btnprint = nullptr, *ToolButton2 = nullptr;
  std::unique_ptr<TStatusBar> StatusBar1;
  std::unique_ptr<TPanel> sidebar;
  std::unique_ptr<TDocViewer> sideviewer;
  std::unique_ptr<TFrameSetViewer> viewer;
  TOpenDialog OpenDialog1, OpenDialog2;
  TSaveDialog SaveDialog1;
  TFindDialog FindDialog1;
  TFileLaunch launcher;

  // ---- what start-up sets (the settings of the window and of navigation trees)
  std::string AppDir;  // the data folder, with its trailing "/"
  std::string StartPage, SidePage, DateFormat;
  std::string IncludeText;  // the last answer of the include command
  TFont NavFont;
  TColor NavColor = clWhite;
  bool NavAutoExpand = true, NavButtons = false, NavLines = false;
  TStringList RunExtensions;

  // ---- handlers
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void btnopenClick(TObject* Sender);
  void OpenImage1Click(TObject* Sender);
  void Reload1Click(TObject* Sender);
  void btnbackClick(TObject* Sender);
  void btnfwdClick(TObject* Sender);
  void viewerHistoryChange(TObject* Sender);
  void btnprintClick(TObject* Sender);
  void Copy1Click(TObject* Sender);
  void SelectAll1Click(TObject* Sender);
  void Find1Click(TObject* Sender);
  void FindDialog1Find(TObject* Sender);
  void Contents1Click(TObject* Sender);
  void About1Click(TObject* Sender);
  void WebSite1Click(TObject* Sender);
  void Exit1Click(TObject* Sender);
  void viewerHotSpotTargetCovered(TObject* Sender, const std::string& Target, const std::string& URL);
  void sideviewerHotSpotCovered(TObject* Sender, const std::string& SRC);
  void viewerHotSpotTargetClick(TObject* Sender, const std::string& Target, const std::string& URL, bool& Handled);
  void sideviewerHotSpotClick(TObject* Sender, const std::string& SRC, bool& Handled);
  void viewerInclude(TObject* Sender, const std::string& Command, std::unique_ptr<TStringList> Params,
                     const char*& Buffer, int& BuffSize);
  void viewerFormSubmit(TObject* Sender, const std::string& Action, const std::string& Target,
                        const std::string& EncType, const std::string& Method, std::unique_ptr<TStringList> Results);
  void sideviewerPanelCreate(TObject* Sender, const std::string& AName, const std::string& AType,
                             const std::string& SRC, ThvPanel* Panel);
  void sideviewerPanelDestroy(TObject* Sender, ThvPanel* Panel);
  void NavTreeClick(TObject* Sender);
  void NavTreeMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void NavTreeGetImageIndex(TObject* Sender, TTreeNode* Node);

  // The navigation trees of the sidebar's panels.
  int NavTreeCount() const { return static_cast<int>(FNavTrees.size()); }
  TNavTree* NavTree(int index) const;
  // Shows a message in the status bar (failed launches, a bad links file).
  void ShowStatus(const std::string& text);

 private:
  void ApplySettings(const TVandrelSettings& s);
  // Runs a handler as the message loop would: an exception is shown in the error box.
  template <class F>
  void Guard(F&& f);
  // Hands an address, or the file (its full name) of a launched type, to the opener.
  void LaunchLink(const std::string& url, const std::string& file, TLinkLeave kind);

  std::vector<std::string> FArgs;
  std::string FAppDirGiven;
  std::map<ThvPanel*, std::unique_ptr<TNavTree>> FNavTrees;
};
