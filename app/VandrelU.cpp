// The main window: its layout (as the designer would have laid it out), start-up from the settings
// file, the commands of the toolbar and menus, and the handlers of both viewers and of the
// navigation trees that sidebar pages ask for.
#include "app/VandrelU.h"

#include "app/Pictures.h"
#include "engine/ImageObjects.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "print/PreviewForm.h"

// Runs the body of a command and keeps its exceptions from leaving the event handler. EAbort ends
// the command silently; any other standard exception is shown to the user. What the body did
// before the throw stays done.
template <class F>
void TVandrelF::Guard(F&& f) {
  try {
    f();
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
}

// Builds the whole window before FormCreate runs as the last step, since that applies the settings
// to these controls and opens the first pages. An empty appDir means that FormCreate looks for the
// data folder itself.
TVandrelF::TVandrelF(std::vector<std::string> args, std::string appDir)
    : FArgs(std::move(args)), FAppDirGiven(std::move(appDir)) {
  SetCaption("Brams Vandrel 4");
  SetWindowBounds(192, 121, 696, 480);
  // The toolbar and the navigation trees refer to these pictures by position, so the order in
  // which the list is filled must match the indexes used in this file.
  FillImageList(ImageList1);
  {
    TBitmap icon;
    DrawProgramIcon(icon, 48);
    SetIcon(icon);
  }

  // The main menu.
  TMenuItem& items = MainMenu1.Items();
  // The four top items are kept in members because ApplySettings hides them one by one when the
  // menu is switched off.
  File1 = items.Add("&File");
  Open1 = File1->Add("&Open", "Ctrl+O", [this](TObject* s) { btnopenClick(s); });
  OpenImage1 = File1->Add("Open &Image", "Ctrl+I", [this](TObject* s) { OpenImage1Click(s); });
  Reload1 = File1->Add("&Reload", "F5", [this](TObject* s) { Reload1Click(s); });
  File1->Add("-");
  PrintPreview1 = File1->Add("&Print Preview", "Ctrl+P", [this](TObject* s) { btnprintClick(s); });
  File1->Add("-");
  Exit1 = File1->Add("E&xit", "", [this](TObject* s) { Exit1Click(s); });
  Edit1 = items.Add("&Edit");
  Copy1 = Edit1->Add("&Copy", "Ctrl+C", [this](TObject* s) { Copy1Click(s); });
  SelectAll1 = Edit1->Add("Select &All", "Ctrl+A", [this](TObject* s) { SelectAll1Click(s); });
  Search1 = items.Add("&Search");
  Find1 = Search1->Add("&Find...", "", [this](TObject* s) { Find1Click(s); });
  Help1 = items.Add("&Help");
  Contents1 = Help1->Add("&Contents", "F1", [this](TObject* s) { Contents1Click(s); });
  About1 = Help1->Add("&About", "", [this](TObject* s) { About1Click(s); });
  Help1->Add("-");
  WebSite1 = Help1->Add("&WebSite", "", [this](TObject* s) { WebSite1Click(s); });

  // The toolbar at the top, the status bar at the bottom, the sidebar at the left, the viewer in
  // the rest: made in this order, so that each takes its edge before the next.
  ToolBar1 = std::make_unique<TToolBar>(this);
  // The buttons below use pictures 0 to 3, 5 and 6 of this list; 4 is the spare one.
  ToolBar1->SetImages(&ImageList1);
  ToolBar1->AddSeparator(8);
  btnopen = ToolBar1->AddButton(0, "Open file", [this](TObject* s) { btnopenClick(s); });
  ToolBar1->AddSeparator(8);
  btnback = ToolBar1->AddButton(1, "Back", [this](TObject* s) { btnbackClick(s); });
  bntreload = ToolBar1->AddButton(2, "Reload", [this](TObject* s) { Reload1Click(s); });
  btnfwd = ToolBar1->AddButton(3, "Forward", [this](TObject* s) { btnfwdClick(s); });
  ToolBar1->AddSeparator(8);
  btnprint = ToolBar1->AddButton(5, "Print preview", [this](TObject* s) { btnprintClick(s); });
  ToolBar1->AddSeparator(8);
  ToolButton2 = ToolBar1->AddButton(6, "Find", [this](TObject* s) { Find1Click(s); });
  // Both history buttons start disabled and change only through viewerHistoryChange.
  btnback->SetEnabled(false);
  btnfwd->SetEnabled(false);

  StatusBar1 = std::make_unique<TStatusBar>(this);

  sidebar = std::make_unique<TPanel>(this);
  sidebar->SetBevelOuter(bvNone);
  sidebar->SetWidth(185);
  sidebar->SetAlign(alLeft);
  // ApplySettings sets fonts, colours and options of the main viewer only, so the values given to
  // the sidebar's viewer here are the ones it keeps.
  sideviewer = std::make_unique<TDocViewer>(sidebar.get());
  sideviewer->SetAlign(alClient);
  sideviewer->SetDefBackground(clWhite);
  sideviewer->SetBorderStyle(htNone);
  sideviewer->SetHistoryMaxCount(0);
  sideviewer->SetDefFontName("Arial");
  sideviewer->SetDefPreFontName("Courier New");
  sideviewer->SetDefOverLinkColor(clRed);
  sideviewer->SetNoSelect(false);
  sideviewer->SetCharSet(DEFAULT_CHARSET);
  sideviewer->SethtOptions(0);
  // This viewer is a plain TDocViewer, so its link events are handled directly; the main viewer
  // below uses the target events, since its constructor has already taken the plain ones.
  sideviewer->OnHotSpotCovered = [this](TObject* s, const std::string& src) { sideviewerHotSpotCovered(s, src); };
  sideviewer->OnHotSpotClick = [this](TObject* s, const std::string& src, bool& h) { sideviewerHotSpotClick(s, src, h); };
  // Both viewers share viewerInclude, and with it the one IncludeText buffer.
  sideviewer->OnInclude = [this](TObject* s, const std::string& c, std::unique_ptr<TStringList> p, const char*& b,
                                 int& n) { viewerInclude(s, c, std::move(p), b, n); };
  // These two events are a pair: the first makes a navigation tree for a panel and the second
  // destroys it before its panel is gone.
  sideviewer->SetOnPanelCreate([this](TObject* s, const std::string& name, const std::string& type,
                                      const std::string& src, ThvPanel* panel) {
    sideviewerPanelCreate(s, name, type, src, panel);
  });
  sideviewer->SetOnPanelDestroy([this](TObject* s, ThvPanel* panel) { sideviewerPanelDestroy(s, panel); });

  viewer = std::make_unique<TFrameSetViewer>(this);
  viewer->SetAlign(alClient);
  viewer->SetCursor(2);
  viewer->SetDefBackground(clWhite);
  viewer->SetDefFontName("Times New Roman");
  viewer->SetDefPreFontName("Courier New");
  viewer->SetDefOverLinkColor(clRed);
  viewer->SetHistoryMaxCount(50);
  viewer->SetCharSet(DEFAULT_CHARSET);
  viewer->SetNoSelect(false);
  // A starting set of 4 + 8 + 16 = 28; ApplySettings then switches single bits in it.
  viewer->SetfvOptions(fvOverLinksActive | fvNoLinkUnderline | fvPrintTableBackground);
  viewer->OnHotSpotTargetCovered = [this](TObject* s, const std::string& t, const std::string& u) {
    viewerHotSpotTargetCovered(s, t, u);
  };
  viewer->OnHotSpotTargetClick = [this](TObject* s, const std::string& t, const std::string& u, bool& h) {
    viewerHotSpotTargetClick(s, t, u, h);
  };
  viewer->OnHistoryChange = [this](TObject* s) { viewerHistoryChange(s); };
  viewer->OnInclude = [this](TObject* s, const std::string& c, std::unique_ptr<TStringList> p, const char*& b,
                             int& n) { viewerInclude(s, c, std::move(p), b, n); };

  OpenDialog1.Filter = "HTML Files (*.htm*)|*.htm*";
  OpenDialog2.Filter = "Image Files (bmp,gif,jpg)|*.bmp;*.gif;*.jpg";
  // Whole-word and direction choices are hidden because FindDialog1Find passes on only the text
  // and the match-case option.
  FindDialog1.Options = frDown | frHideWholeWord | frHideUpDown;
  FindDialog1.OnFind = [this](TObject* s) { FindDialog1Find(s); };
  // The opener may also report a failure after Execute has returned, so the message goes to the
  // status bar instead of being tied to the command that started it.
  launcher.OnFailure = [this](const std::string& message) { ShowStatus(message); };

  OnShow = [this](TObject* s) { FormShow(s); };
  SetMenu(&MainMenu1);
  // This must stay last: FormCreate uses the toolbar, status bar, sidebar and both viewers, and
  // opening the side page can already call the panel handlers set above.
  FormCreate(this);
}

TVandrelF::~TVandrelF() {
  // The trees go before the panels that hold them, and the viewers before the window.
  FNavTrees.clear();
  // FNavTrees is empty but still exists here, so a panel-destroy event raised while a viewer goes
  // down finds nothing to erase and does no harm.
  viewer.reset();
  sideviewer.reset();
}

// Gives the tree at a position in the container's own order, which need not be the order on the
// page. The index must be from 0 to one less than the number of trees.
TNavTree* TVandrelF::NavTree(int index) const {
  auto it = FNavTrees.begin();
  std::advance(it, index);
  return it->second.get();
}

// The test lets a message arrive while there is no status bar yet; it is then dropped.
void TVandrelF::ShowStatus(const std::string& text) {
  if (StatusBar1) StatusBar1->SetSimpleText(text);
}

// ---------------------------------------------------------------------------------------------
// Start-up

void TVandrelF::FormCreate(TObject*) {
  // A folder given to the constructor wins over the one found from the program file. It is put
  // directly before file names, so it must end with "/".
  AppDir = FAppDirGiven.empty() ? FindAppDir(ProgramFileName()) : FAppDirGiven;
  TVandrelSettings s = ReadSettings(TSettingsFile::Load(AppDir + "settings.txt"), AppDir);
  // The settings come before the pages, because StartPage, SidePage, the sidebar's visibility and
  // the look of the trees are all taken from them.
  ApplySettings(s);
  // Each page has its own Guard, so a start page that fails to open does not keep the side page
  // from loading.
  Guard([&] {
    if (FileExists(StartPage)) viewer->OpenFile(StartPage);
  });
  Guard([&] {
    // A sidebar hidden by the settings loads no page, and so no navigation trees are made at
    // start-up.
    if (sidebar->Visible() && FileExists(SidePage)) sideviewer->OpenFile(SidePage);
  });
}

// Copies the settings to where they are used. The navigation values are only stored here;
// sideviewerPanelCreate reads them when it makes a tree, so trees that already exist would not
// change.
void TVandrelF::ApplySettings(const TVandrelSettings& s) {
  DateFormat = s.DateFormat;
  NavFont.SetName(s.NavFontName);
  NavFont.SetSize(s.NavFontSize);
  NavFont.SetColor(s.NavFontColor);
  NavFont.SetStyle(s.NavFontStyle);
  NavAutoExpand = s.NavAutoExpand;
  NavButtons = s.NavButtons;
  NavLines = s.NavLines;
  NavColor = s.NavColor;
  viewer->SetDefFontName(s.DefFontName);
  viewer->SetDefFontSize(s.DefFontSize);
  viewer->SetDefFontColor(s.DefFontColor);
  viewer->SetDefBackground(s.DefBackground);
  viewer->SetDefPreFontName(s.DefPreFontName);
  viewer->SetDefHotSpotColor(s.DefHotSpotColor);
  viewer->SetDefVisitedLinkColor(s.DefVisitedLinkColor);
  viewer->SetDefOverLinkColor(s.DefOverLinkColor);
  // Changes one bit and leaves the others: from 28, switching fvNoBorder on gives 30, and
  // switching fvNoLinkUnderline off gives 20. Each call goes through SetfvOptions, which passes
  // the whole set on to the viewer.
  auto option = [&](TFrameSetViewerOptions o, bool on) {
    viewer->SetfvOptions(on ? viewer->fvOptions() | o : viewer->fvOptions() & ~o);
  };
  // The setting says that there is a border and the option that there is none, hence the negation.
  option(fvNoBorder, !s.Border);
  option(fvOverLinksActive, s.OverLinksActive);
  option(fvNoLinkUnderline, s.NoLinkUnderline);
  option(fvPrintTableBackground, s.PrintTableBackground);
  viewer->SetMarginHeight(s.MarginHeight);
  viewer->SetMarginWidth(s.MarginWidth);
  viewer->SetPrintMarginBottom(s.PrintMarginBottom);
  viewer->SetPrintMarginLeft(s.PrintMarginLeft);
  viewer->SetPrintMarginRight(s.PrintMarginRight);
  viewer->SetPrintMarginTop(s.PrintMarginTop);
  StartPage = s.StartPage;
  RunExtensions = s.RunExtensions;
  // Without this setting the handler is explicitly cleared, so submitted forms do not reach
  // viewerFormSubmit.
  if (s.FormSubmit)
    viewer->SetOnFormSubmit([this](TObject* sender, const std::string& a, const std::string& t, const std::string& e,
                                   const std::string& m, std::unique_ptr<TStringList> r) {
      viewerFormSubmit(sender, a, t, e, m, std::move(r));
    });
  else
    viewer->SetOnFormSubmit(nullptr);
  if (!s.ShowMenu)
    for (TMenuItem* top : {File1, Edit1, Search1, Help1}) top->SetVisible(false);
  ToolBar1->SetVisible(s.ShowToolbar);
  StatusBar1->SetVisible(s.ShowStatusBar);
  sidebar->SetVisible(s.ShowSidebar);
  sidebar->SetWidth(s.SidebarWidth);
  SidePage = s.SidePage;
  // When this is off, the window keeps the bounds set in the constructor.
  if (s.Maximized) SetWindowState(wsMaximized);
}

// Opens a document named on the command line. The constructor has already opened the start page,
// so this document takes its place.
void TVandrelF::FormShow(TObject*) {
  if (FArgs.empty()) return;
  // Only the first argument is looked at, and its extension is lower-cased, so "Guide.HTM" is
  // accepted. A name of another type is ignored without a message.
  std::string ext = AnsiLowerCase(ExtensionOf(FArgs[0]));
  if (ext == ".htm" || ext == ".html") Guard([&] { viewer->OpenFile(FArgs[0]); });
}

// ---------------------------------------------------------------------------------------------
// Commands

void TVandrelF::btnopenClick(TObject*) {
  Guard([&] {
    // A cancelled dialog leaves the document shown as it is.
    if (OpenDialog1.Execute(this)) viewer->OpenFile(OpenDialog1.FileName);
  });
}

void TVandrelF::OpenImage1Click(TObject*) {
  Guard([&] {
    if (OpenDialog2.Execute(this)) viewer->OpenImageFile(OpenDialog2.FileName);
  });
}

void TVandrelF::Reload1Click(TObject*) {
  Guard([&] { viewer->ReloadAll(); });
}

void TVandrelF::btnbackClick(TObject*) {
  Guard([&] { viewer->HistoryBack(); });
}

void TVandrelF::btnfwdClick(TObject*) {
  Guard([&] { viewer->HistoryForward(); });
}

// Copies the viewer's answers to the buttons. TMainViewer answers false to both questions, so with
// it the buttons stay disabled.
void TVandrelF::viewerHistoryChange(TObject*) {
  btnback->SetEnabled(viewer->BackButtonEnabled());
  btnfwd->SetEnabled(viewer->FwdButtonEnabled());
}

void TVandrelF::btnprintClick(TObject*) {
  Guard([&] {
    TDocViewer* active = viewer->ActiveViewer();
    if (!active) return;
    bool abort = false;
    // The form reports through abort, while it is being built, that there is to be no preview, so
    // the flag is tested before anything else is asked of it. The unique_ptr frees the form on
    // each way out.
    auto preview = std::make_unique<TPreviewForm>(active, abort);
    if (abort) return;
    // A preview that recorded no page has nothing to show.
    if (preview->PageCount() == 0) {
      ShowStatus(NothingToPrint);
      return;
    }
    preview->ShowModal();
  });
}

void TVandrelF::Copy1Click(TObject*) {
  Guard([&] { viewer->CopyText(); });
}

void TVandrelF::SelectAll1Click(TObject*) {
  Guard([&] { viewer->SelectAllText(); });
}

// This only brings up the dialog; the searching is done in FindDialog1Find, which the dialog calls
// through OnFind.
void TVandrelF::Find1Click(TObject*) { FindDialog1.Execute(this); }

void TVandrelF::FindDialog1Find(TObject*) {
  Guard([&] { viewer->FindInDocument(FindDialog1.FindText, (FindDialog1.Options & frMatchCase) != 0); });
}

void TVandrelF::Contents1Click(TObject*) {
  // The help is the documentation set's help page, shown in the viewer.
  Guard([&] { viewer->OpenFile(AppDir + "help.html"); });
}

void TVandrelF::About1Click(TObject*) {
  // The adjacent literals are joined into one before the + is applied, so only the last line is
  // put together at run time, from the data folder.
  ShowMessage(
      "Vandrel 4, a reader for sets of local HTML documents, by the Vandrel developers\n"
      "Written in C++20 with Qt 6\n"
      "\n"
      "Email:\n"
      "none: see the about page\n"
      "\n"
      "WebSite:\n" +
      AppDir + "about.html");
}

void TVandrelF::WebSite1Click(TObject*) {
  // The program's site is its about page, beside it.
  Guard([&] { viewer->OpenFile(AppDir + "about.html"); });
}

void TVandrelF::Exit1Click(TObject*) { Close(); }

void TVandrelF::viewerHotSpotTargetCovered(TObject*, const std::string&, const std::string& URL) { ShowStatus(URL); }

void TVandrelF::sideviewerHotSpotCovered(TObject*, const std::string& SRC) { ShowStatus(SRC); }

// ---------------------------------------------------------------------------------------------
// Links that leave the viewers

void TVandrelF::LaunchLink(const std::string& url, const std::string& file, TLinkLeave kind) {
  // IsShellAddress ignores blanks around an address, so a link such as " mailto:..." gets here
  // with them; they are trimmed before the opener sees the text.
  if (kind == TLinkLeave::Address) {
    launcher.Execute(Trim(url));
    return;
  }
  // A launched file is named relative to the document that links to it, and must be there; a
  // name that stays relative (a document read from memory) names nothing.
  std::string name = ResolveInFolder(file, "");
  // The existence test comes before the launch, so a missing file is reported with the link as it
  // was written, and the opener is not started.
  if (name.empty() || name[0] != '/' || !FileExists(name)) {
    ShowStatus("Can't locate file: " + url);
    return;
  }
  launcher.Execute(ExpandFileName(ResolveFileName(name)));
}

// Decides whether a link stays in the viewer. Handled is set before the launch and stays true even
// if that fails, so the viewer does not then try to show the target itself. The launched types are
// tested first: with ".exe" listed, a web address ending in ".exe" is treated as a file, while
// "guide.html" stays.
void TVandrelF::viewerHotSpotTargetClick(TObject*, const std::string&, const std::string& URL, bool& Handled) {
  Handled = false;
  TLinkLeave kind = FrameViewerLinkLeaves(URL, RunExtensions);
  if (kind == TLinkLeave::Stay) return;
  Handled = true;
  // Only a file link is expanded to a path, relative to the document shown; an address is passed
  // on unchanged.
  LaunchLink(URL, kind == TLinkLeave::Launch ? viewer->ExpandDocumentPath(URL) : URL, kind);
}

// The launched types are not consulted here, so a program link in the sidebar is left to its
// viewer. Address is the only kind that remains after the test, which is why it is passed as a
// constant.
void TVandrelF::sideviewerHotSpotClick(TObject*, const std::string& SRC, bool& Handled) {
  Handled = false;
  if (SidebarLinkLeaves(SRC) == TLinkLeave::Stay) return;
  Handled = true;
  LaunchLink(SRC, SRC, TLinkLeave::Address);
}

void TVandrelF::viewerInclude(TObject*, const std::string& Command, std::unique_ptr<TStringList>, const char*& Buffer,
                              int& BuffSize) {
  // A size of zero is the answer to every command other than "Date"; Buffer is then left
  // untouched.
  BuffSize = 0;
  if (!AnsiSameText(Command, "Date")) return;
  // The text is kept in a member because Buffer points into it after this handler has returned.
  // The next "Date" include overwrites it, so the pointer is good only until then. With
  // "dd-mm-yyyy" the size is 10.
  IncludeText = IncludeAnswer(Command, DateFormat, Now());
  Buffer = IncludeText.data();
  BuffSize = static_cast<int>(IncludeText.size());
}

void TVandrelF::viewerFormSubmit(TObject*, const std::string&, const std::string&, const std::string&,
                                 const std::string&, std::unique_ptr<TStringList> Results) {
  // Without results no dialog appears, and cancelling the dialog discards the form without a
  // message.
  if (!Results || !SaveDialog1.Execute(this)) return;
  std::string error;
  // The question is asked only if the file exists. A no also counts as a failure with a text in
  // error, so the status bar tells the user that nothing was saved.
  if (!SaveFormResults(
          *Results, SaveDialog1.FileName,
          [](const std::string& name) { return AskYesNo(name + " already exists.\nDo you want to replace it?"); },
          error))
    ShowStatus(error);
}

// ---------------------------------------------------------------------------------------------
// Navigation trees

void TVandrelF::sideviewerPanelCreate(TObject*, const std::string&, const std::string& AType, const std::string& SRC,
                                      ThvPanel* Panel) {
  // The type is compared with case, and panels of other types are left empty by this handler.
  if (AType != "navigator" || !Panel) return;
  auto tree = std::make_unique<TNavTree>(Panel);
  TNavTree* t = tree.get();
  // The map owns the tree, and the panel is the key by which sideviewerPanelDestroy finds it.
  // Moving the unique_ptr does not move the tree, so t stays valid for the set-up below.
  FNavTrees[Panel] = std::move(tree);
  t->SetAlign(alClient);
  t->Font().Assign(NavFont);
  t->FontChanged();
  t->SetTreeColor(NavColor);
  t->SetImages(&ImageList1);
  t->SetStateImages(&ImageList1);
  t->SetAutoExpand(NavAutoExpand);
  t->SetShowButtons(NavButtons);
  t->SetShowLines(NavLines);
  t->SetReadOnly(true);
  t->OnClick = [this](TObject* s) { NavTreeClick(s); };
  t->OnGetImageIndex = [this](TObject* s, TTreeNode* n) { NavTreeGetImageIndex(s, n); };
  // One handler serves both events, since it sets the normal and the selected picture together.
  t->OnGetSelectedIndex = [this](TObject* s, TTreeNode* n) { NavTreeGetImageIndex(s, n); };
  t->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { NavTreeMouseMove(s, sh, x, y); };
  // A level error ends this tree's loading: it keeps the nodes read so far and the page goes on.
  try {
    // The links file is named relative to the sidebar page: "nav/links.txt" in "/docs/info.html"
    // is read from "/docs/nav/links.txt". Exceptions other than a level error go on to the caller
    // that is loading the page.
    t->LoadLinksFile(ExtractFilePath(sideviewer->DocumentFile()) + SRC);
  } catch (const ETreeViewError& e) {
    ShowStatus(SRC + ": " + e.Message());
  }
}

// Erasing the entry destroys the tree while its panel still exists. A panel without a tree has no
// entry, and nothing happens.
void TVandrelF::sideviewerPanelDestroy(TObject*, ThvPanel* Panel) { FNavTrees.erase(Panel); }

// Follows the link of the selected node. Nodes and lines of the links file have the same order, so
// the node's absolute index finds its line in GetLink.
void TVandrelF::NavTreeClick(TObject* Sender) {
  auto* tree = dynamic_cast<TNavTree*>(Sender);
  TTreeNode* node = tree ? tree->Selected() : nullptr;
  // A click with no node selected does nothing.
  if (!node) return;
  TNavAction action = ResolveNavLink(tree->GetLink(node->AbsoluteIndex()), AppDir, tree->LinksFolder(), RunExtensions);
  Guard([&] {
    if (action.Kind == TNavAction::Launch) {
      // No further check as in LaunchLink is needed, because ResolveNavLink gives Launch only for
      // a file that exists.
      launcher.Execute(action.File);
      return;
    }
    // The file is opened before the jump, so that the anchor is looked for in the new document; if
    // opening throws, Guard skips the jump. With AppDir "/d/", "{app}a.html#top" opens "/d/a.html"
    // and jumps to "top", while "#top" alone moves within the document already shown.
    if (action.Kind == TNavAction::Open) viewer->OpenFile(action.File);
    if (!action.Anchor.empty())
      if (TDocViewer* active = viewer->ActiveViewer()) active->JumpToAnchor(action.Anchor);
  });
}

void TVandrelF::NavTreeMouseMove(TObject* Sender, TShiftState, int X, int Y) {
  auto* tree = dynamic_cast<TNavTree*>(Sender);
  if (!tree) return;
  TTreeNode* node = tree->GetNodeAt(X, Y);
  // Only a node without children gets the hand. Nodes that hold others, and the empty space where
  // GetNodeAt gives null, get the default cursor, which also undoes an earlier hand.
  tree->SetCursor(node && !node->HasChildren() ? crHandPoint : crDefault);
}

void TVandrelF::NavTreeGetImageIndex(TObject*, TTreeNode* Node) {
  // The numbers are positions in ImageList1: 8 is the page, 0 the open folder and 7 the closed
  // one. Childlessness is tested first, so a leaf shows the page whatever its expanded state.
  int index = !Node->HasChildren() ? 8 : Node->Expanded() ? 0 : 7;
  Node->ImageIndex = index;
  // The same picture is used for the selected state, so selecting a node does not change its icon.
  Node->SelectedIndex = index;
}
