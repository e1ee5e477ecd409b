// A top-level window that holds controls: fixed single border, system menu and
// minimize box, centred in the work area of its monitor when shown. Its frame
// and title-bar icons follow the resolution of the monitor it is on.
#pragma once

#include "framework/control.h"
#include "framework/event.h"
#include "framework/window_frame.h"

namespace fw {

class TButton;

class TForm : public TControl {
 public:
  // `args.Bounds` gives the client size; `className` names the window class.
  TForm(const char* className, const TControlArgs& args, const char* iconResource);
  ~TForm() override;

  // Centres the window in the work area of its monitor, runs OnShow, shows
  // it with the keyboard cues as the last input calls for, and gives the
  // focus to the first tab stop.
  void Show();
  // Asks OnCloseQuery; when closing is allowed, runs OnClose, hides the
  // window and, for the main window, ends the message loop.
  void Close();

  // Lets the form handle a keyboard message before it is dispatched: Tab and
  // Shift+Tab move the focus in tab order, Alt with an access key and Enter on a
  // button press that button; Tab and Alt show the keyboard cues. `used` tells whether the message was used; the
  // result is what the button's handler failed with.
  Failure HandleDialogKey(const MSG& message, bool& used);
  TForm* AsForm() override { return this; }
  // A dialog, named by its caption: a reader reads a dialog's texts when it
  // comes to the front.
  AccessibleFacts Accessible() const override;

  // Gives the client area the layout's height at the window's resolution plus
  // `taller` pixels, keeping the window's centre where it is (within its
  // monitor's work area); while the window takes the rectangle Windows gave
  // it for a new resolution, keeping its top-left corner there instead.
  void SetClientHeightAsDesigned(int taller);

  Event<void()> OnShow;
  // Runs after the window was laid out again for another monitor's resolution.
  Event<void()> OnPixelsPerInchChanged;
  Event<void(bool& canClose)> OnCloseQuery;
  // Runs once a close is allowed, just before the window is hidden.
  Event<void()> OnClose;
  // Windows asks whether the session may end (a shutdown, a log-off) or the
  // application may close (the Restart Manager's close); `reason` is the
  // message's ENDSESSION_* bits, as Windows gives them. True lets it end.
  // Without a handler it may.
  Event<bool(LPARAM reason)> OnQueryEndSession;
  // The session ends now (true: the process is ended as soon as this returns;
  // with ENDSESSION_CLOSEAPP, the application must close) or goes on after
  // all (false); `reason` as for the question.
  Event<void(bool ending, LPARAM reason)> OnEndSession;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The window's outer size for the layout's client area at its resolution
  // plus `taller` pixels, in the frame Windows draws around it now.
  SIZE DesignedFrame(int taller) const;
  // The same for the layout's client area alone at `pixelsPerInch`, in the
  // frame of that resolution: Windows asks before the window moves there.
  SIZE DesignedFrameAt(int pixelsPerInch) const;
  // Moves the window to the middle of the work area of the monitor it is on.
  void CentreInWorkArea();
  // Loads the title-bar icons at `pixelsPerInch` and hands them to the window.
  void LoadIcons(int pixelsPerInch);
  void SelectNext(bool forward);
  void OnDpiChanged(int pixelsPerInch, const RECT& suggested);
  TButton* FindAccessKey(char key) const;
  bool Owns(HWND window) const;

  const char* iconResource_;
  UniqueIcon icon_;
  UniqueIcon smallIcon_;
  HWND lastFocus_ = nullptr;
  // Set while the window takes the rectangle of WM_DPICHANGED.
  bool takingDpiRectangle_ = false;
};

// The frame Windows draws around a form at `pixelsPerInch`.
FrameThickness FormFrameAt(int pixelsPerInch,
                           AdjustWindowRectExForDpiFunction adjust = SystemAdjustWindowRectExForDpi());

// A window of `width` by `height` in the middle of `workArea` (its top-left
// corner inside when it is larger).
RECT CentredIn(const RECT& workArea, int width, int height);

// The change of the keyboard cues (WM_CHANGEUISTATE's wParam) that the key
// message `message` calls for, or 0 for none. Windows hides the focus
// rectangle and the access keys' underlines until the keyboard is used: Tab
// and Alt (and any key with Alt held) show both.
WPARAM KeyboardCuesShownBy(const MSG& message);

// A window rectangle `window` resized to `width` by `height` about its centre,
// then moved as little as it takes to lie within `workArea` (its top-left
// corner stays inside when it is larger).
RECT ResizedAboutCentre(const RECT& window, int width, int height, const RECT& workArea);

// The enabled and visible tab stops under `root`, each parent's children taken
// by their tab order and entered depth first.
List<TControl*> TabStopsInOrder(const TControl& root);

}  // namespace fw
