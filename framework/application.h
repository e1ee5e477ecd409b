// The application object: title, hidden application window, message loop,
// message boxes and the default handler for failures that leave a handler.
#pragma once

#include <windows.h>

#include "framework/failure.h"
#include "framework/handles.h"
#include "framework/text.h"

namespace fw {

class TForm;

// The text the default handler shows for a failure's message: a period is
// added when the last byte sorts above '.' (letters and digits do; an
// apostrophe, ')', '!' or a blank do not); an empty message stays empty.
String FailureMessageText(const String& message);

class TApplication {
 public:
  // Registers the control classes of the common controls and makes the hidden
  // application window that owns every form.
  void Initialize();

  const char* Title() const { return title_.c_str(); }
  void SetTitle(const char* title);
  HWND Handle() const { return window_.Get(); }
  TForm* MainForm() const { return mainForm_; }

  // Shows `mainForm` and runs the message loop until it closes.
  void Run(TForm& mainForm);
  // Ends the message loop.
  void Terminate();

  // Shows a message box owned by the active form, or else by the application
  // window's last active pop-up; other windows of the program are disabled
  // while it is up. Returns the button pressed (IDYES is 6).
  int MessageBox(const char* text, const char* caption, UINT flags);
  // Ends the message boxes open on this thread, each by the button that
  // answers "stop" (Cancel, else No, else OK): their calls return that answer
  // once their loops next run.
  void EndMessageBoxes();

  // The default handler, for a failure that left an event handler: its
  // message in a box with the stop icon, captioned with the title; nothing
  // when `failure` is none. The program then goes on. Every way from the
  // system into the program's code hands what it got back here: window
  // procedures, the message loop's keys, calls a worker waits for, thread
  // entries, the program's entry.
  void HandleFailure(const Failure& failure);

  // Full path of the running executable.
  String ExeName() const;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND MessageBoxOwner() const;

  String title_;
  UniqueWindow window_;
  TForm* mainForm_ = nullptr;
};

extern TApplication Application;

}  // namespace fw
