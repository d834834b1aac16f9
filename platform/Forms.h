// The program window: a top-level window with a caption, a main menu above its client area and the
// window state, the application's title and message loop, and the check for a display.
#pragma once

#include <string>

#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/Menus.h"

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// The answers of a modal window.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// The form is its client area (children are placed and aligned in it); the window around it holds
// the menu bar.
class TForm : public TWinControl {
 public:
  TForm();
  ~TForm() override;

  void SetCaption(const std::string& caption);
  // The main menu shown above the client area; its items must be complete when it is set.
  void SetMenu(TMainMenu* menu);
  // The outer size and place of the window.
  void SetWindowBounds(int left, int top, int width, int height);
  TRect WindowBounds() const;
  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);
  void SetIcon(const TBitmap& icon);
  // Shows the window (OnShow is raised when it first shows); Close hides it and raises OnClose,
  // which ends Application's message loop for the main form.
  void ShowWindow();
  void Close();
  // Shows the window modally and runs a message loop until the modal result is set (closing the
  // window sets mrCancel); hides the window and answers the result.
  int ShowModal();
  int ModalResult() const { return FModalResult; }
  // A result other than mrNone ends a modal display.
  void SetModalResult(int result);
  bool Modal() const { return FModalLoop != nullptr; }
  // The window as the screen shows it, read back from the window system (menu and frame
  // excluded); empty when there is no screen to read.
  bool GrabWindow(TBitmap& target);
  // Where a control lies in the grabbed picture.
  TRect RectInWindow(const TWinControl& control) const;

  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

  struct Window;  // platform code only

 private:
  Window* FWindow;  // owns the client widget; freed with the form
  bool FShown = false;
  int FModalResult = mrNone;
  void* FModalLoop = nullptr;  // the message loop of ShowModal while it runs
  friend struct Window;
};

namespace Application {
// The application's title, used by message boxes and the desktop.
void SetTitle(const std::string& title);
// Runs the message loop until the main form closes; answers the exit code.
int Run(TForm& mainForm);
// Processes pending events (tests and long jobs).
void ProcessMessages();
// Calls f once the message loop has run for the given milliseconds.
void After(int milliseconds, TNotifyEvent f);
// Ends the message loop.
void Terminate(int code = 0);
}  // namespace Application

// True when a window system can be reached (or Qt is told to use a platform without one); else
// false with a one-line reason.
bool DisplayAvailable(std::string& reason);
// Makes the application object for the command line (before any window). Must be called first by
// programs that show windows.
void InitApplication(int& argc, char** argv);
