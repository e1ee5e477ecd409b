// The application object: title, hidden application window, message loop,
// message boxes and the default handler for exceptions that leave a handler.
#pragma once

#include <windows.h>

#include <exception>

#include "framework/exception.h"
#include "framework/handles.h"
#include "framework/text.h"

namespace fw {

class TForm;

// The text the default handler shows for an exception's message: a period is
// added when the last byte sorts above '.' (letters and digits do; an
// apostrophe, ')', '!' or a blank do not); an empty message stays empty.
String ExceptionMessageText(const String& message);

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

  // The default handler: the message in a box with the stop icon, captioned
  // with the title. The program then goes on.
  void HandleException(const std::exception& error);

  // Runs `call` and hands any exception that leaves it to the default handler.
  // Every way from the system into the program's code passes through here:
  // window procedures, the message loop's keys, calls to the main thread,
  // thread entries. Gives false when an exception was handled.
  template <class Call>
  bool Guarded(Call&& call) noexcept;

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

template <class Call>
bool TApplication::Guarded(Call&& call) noexcept {
  try {
    call();
    return true;
  } catch (const std::exception& error) {
    HandleException(error);
  } catch (...) {
    // Nothing of the program's own throws anything else; shown all the same.
    HandleException(Exception(""));
  }
  return false;
}

}  // namespace fw
