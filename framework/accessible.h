// How the library's own window classes present themselves to screen readers
// and other assistive technology, through Active Accessibility.
//
// Windows calls a window of a class it does not know a generic pane, whatever
// it draws: a reader skips it when it reads a window that comes up. Its own
// static, progress-bar and dialog windows say what they are. Ours answer
// WM_GETOBJECT for their client area with the system's standard object for the
// window, and a role, states, name and value of their own on top.
#pragma once

#include <windows.h>

namespace fw {

class TControl;

// What a control of our own class is to a reader.
struct AccessibleFacts {
  LONG Role = 0;                      // ROLE_SYSTEM_*; 0 leaves every answer to the system
  LONG State = 0;                     // STATE_SYSTEM_* added to the system's
  bool TakesFocus = false;            // else the system's "focusable" is taken back
  const TControl* NamedBy = nullptr;  // the control whose caption names it; null: its own text
  bool CaptionIsValue = false;        // its caption is its value, as a gauge's "40%" is
};

// The answer to WM_GETOBJECT for the client area of `window`, a control whose
// Accessible() gives a role: a reference to its accessible object, or 0 when
// none can be made, so that the message goes on to the system. oleacc.dll is
// loaded from the system folder when the first request comes, and stays.
LRESULT AnswerClientObjectRequest(HWND window, WPARAM flags);

// Tells readers that the name (the text shown) or the value of the client
// area of `window` changed, as Windows's own controls do.
void RaiseNameChange(HWND window);
void RaiseValueChange(HWND window);

}  // namespace fw
