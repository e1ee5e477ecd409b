#include "framework/form.h"

#include <algorithm>
#include <utility>

#include <oleacc.h>

#include "framework/application.h"
#include "framework/controls.h"

namespace fw {
namespace {

constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

// A key's letter as the C library's toupper gives it in the "C" locale, the
// one the setup runs in: a to z only, every other byte as it is.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// WM_GETDPISCALEDSIZE, of Windows 10 1703, above the system version the
// headers are set to.
constexpr UINT kGetDpiScaledSize = 0x02E4;

// The children of `parent` by their tab order, those of equal order as they were made.
List<TControl*> ByTabOrder(const TControl& parent) {
  List<TControl*> children = parent.Children();
  // An insertion sort: stable, and a parent has a handful of children.
  for (size_t i = 1; i < children.size(); ++i) {
    TControl* child = children[i];
    size_t at = i;
    for (; at > 0 && children[at - 1]->TabOrder() > child->TabOrder(); --at) children[at] = children[at - 1];
    children[at] = child;
  }
  return children;
}

void CollectTabStops(const TControl& parent, List<TControl*>& stops) {
  for (TControl* child : ByTabOrder(parent)) {
    if (!child->Visible() || !child->Enabled()) continue;
    if (child->IsTabStop()) stops.push_back(child);
    CollectTabStops(*child, stops);
  }
}

// The character after the single '&' of a caption, or 0.
char AccessKeyOf(const String& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return caption[i + 1];
    ++i;
  }
  return 0;
}

}  // namespace

AccessibleFacts TForm::Accessible() const {
  // A named constant, not one written out in place, which this compiler
  // copies from writable data (docs/size-and-speed.md).
  static constexpr AccessibleFacts kDialogFacts{ROLE_SYSTEM_DIALOG, 0, true};
  return kDialogFacts;
}

RECT ResizedAboutCentre(const RECT& window, int width, int height, const RECT& workArea) {
  int left = window.left + (window.right - window.left - width) / 2;
  int top = window.top + (window.bottom - window.top - height) / 2;
  left = std::max<int>(workArea.left, std::min<int>(left, workArea.right - width));
  top = std::max<int>(workArea.top, std::min<int>(top, workArea.bottom - height));
  return RECT{left, top, left + width, top + height};
}

List<TControl*> TabStopsInOrder(const TControl& root) {
  List<TControl*> stops;
  CollectTabStops(root, stops);
  return stops;
}

FrameThickness FormFrameAt(int pixelsPerInch, AdjustWindowRectExForDpiFunction adjust) {
  return FrameAt(kFormStyle, kFormExStyle, pixelsPerInch, adjust);
}

RECT CentredIn(const RECT& workArea, int width, int height) {
  return ResizedAboutCentre(workArea, width, height, workArea);
}

WPARAM KeyboardCuesShownBy(const MSG& message) {
  const bool tab = message.message == WM_KEYDOWN && message.wParam == VK_TAB;
  // Alt itself, any key with Alt held, and F10 come as system keys.
  const bool alt = message.message == WM_SYSKEYDOWN;
  return tab || alt ? MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL) : 0;
}

TForm::TForm(const char* className, const TControlArgs& args, const char* iconResource)
    : TControl(nullptr, args), iconResource_(iconResource) {
  RegisterClassOnce(className);
  // Made at its size where Windows places a new window (on the monitor the
  // program was started on), hidden, then moved to that monitor's middle.
  const SIZE size = DesignedFrame(0);
  const RECT placement{CW_USEDEFAULT, 0, CW_USEDEFAULT + size.cx, size.cy};
  if (!CreateHandle(className, kFormStyle, kFormExStyle, Application.Handle(), &placement)) return;
  // A window made on a monitor of another resolution than the screen's takes
  // that monitor's; its controls, made later, take the window's.
  const int monitorPixelsPerInch = WindowPixelsPerInch(Handle());
  if (monitorPixelsPerInch != PixelsPerInch()) ApplyPixelsPerInch(monitorPixelsPerInch);
  SetClientHeightAsDesigned(0);
  CentreInWorkArea();
  LoadIcons(PixelsPerInch());
}

TForm::~TForm() = default;

SIZE TForm::DesignedFrame(int taller) const {
  const SIZE client{Scale(Args().Bounds.Width), Scale(Args().Bounds.Height) + taller};
  // The frame of the resolution Windows draws the window at now (before the
  // window exists, the one it is made at).
  const int framePixelsPerInch = Handle() ? WindowPixelsPerInch(Handle()) : PixelsPerInch();
  return AroundClient(client, FormFrameAt(framePixelsPerInch));
}

SIZE TForm::DesignedFrameAt(int pixelsPerInch) const {
  const SIZE client{ScaleForDpi(Args().Bounds.Width, pixelsPerInch), ScaleForDpi(Args().Bounds.Height, pixelsPerInch)};
  return AroundClient(client, FormFrameAt(pixelsPerInch));
}

void TForm::CentreInWorkArea() {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!::GetMonitorInfoA(::MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
  const RECT centred = CentredIn(monitor.rcWork, Width(), Height());
  SetBounds(centred.left, centred.top, centred.right - centred.left, centred.bottom - centred.top);
}

void TForm::LoadIcons(int pixelsPerInch) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  auto load = [&](int metric) {
    const int size = IconSizeAt(metric, pixelsPerInch);
    return static_cast<HICON>(::LoadImageA(instance, iconResource_, IMAGE_ICON, size, size, 0));
  };
  UniqueIcon big(load(SM_CXICON));
  UniqueIcon small(load(SM_CXSMICON));
  // The window lets go of the old icons before they are destroyed.
  ::SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.Get()));
  ::SendMessageA(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.Get()));
  icon_ = std::move(big);
  smallIcon_ = std::move(small);
}

void TForm::SetClientHeightAsDesigned(int taller) {
  const SIZE frame = DesignedFrame(taller);
  const int width = frame.cx;
  const int height = frame.cy;
  RECT now{};
  ::GetWindowRect(Handle(), &now);
  if (now.right - now.left == width && now.bottom - now.top == height) return;
  if (takingDpiRectangle_) {
    // Windows placed the window for the move (under the cursor, maybe across
    // two monitors): it stays where it was put.
    SetBounds(now.left, now.top, width, height);
    return;
  }
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoA(::MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT placed = ResizedAboutCentre(now, width, height, monitor.rcWork);
  SetBounds(placed.left, placed.top, width, height);
}

void TForm::Show() {
  CentreInWorkArea();
  if (OnShow) OnShow();
  // Focus rectangles and access keys' underlines shown or not as the last
  // input was of the keyboard or the mouse, as a dialog starts.
  ::SendMessageA(Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
  ::ShowWindow(Handle(), SW_SHOWNORMAL);
  ::SetForegroundWindow(Handle());
  List<TControl*> stops = TabStopsInOrder(*this);
  if (!stops.empty() && !::IsChild(Handle(), ::GetFocus())) stops.front()->SetFocus();
  ::UpdateWindow(Handle());
}

void TForm::Close() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(canClose);
  if (!canClose) return;
  if (OnClose) OnClose();
  ::ShowWindow(Handle(), SW_HIDE);
  if (Application.MainForm() == this) Application.Terminate();
}

bool TForm::Owns(HWND window) const { return window && (window == Handle() || ::IsChild(Handle(), window)); }

void TForm::SelectNext(bool forward) {
  List<TControl*> stops = TabStopsInOrder(*this);
  if (stops.empty()) return;
  HWND focus = ::GetFocus();
  auto current = std::find_if(stops.begin(), stops.end(), [focus](TControl* c) { return c->Handle() == focus; });
  size_t index = 0;
  if (current != stops.end()) {
    size_t at = static_cast<size_t>(current - stops.begin());
    index = forward ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
  } else if (!forward) {
    index = stops.size() - 1;
  }
  stops[index]->SetFocus();
}

TButton* TForm::FindAccessKey(char key) const {
  for (TControl* stop : TabStopsInOrder(*this)) {
    TButton* button = stop->AsButton();
    char own = button ? AccessKeyOf(button->Caption()) : 0;
    if (own && AsciiUpper(own) == AsciiUpper(key)) return button;
  }
  return nullptr;
}

Failure TForm::HandleDialogKey(const MSG& message, bool& used) {
  used = false;
  if (!Owns(message.hwnd)) return Failure();
  // The user reached for the keyboard: the window shows where the focus is
  // and which keys press what.
  if (const WPARAM cues = KeyboardCuesShownBy(message)) ::SendMessageA(Handle(), WM_CHANGEUISTATE, cues, 0);
  bool alt = (::GetKeyState(VK_MENU) & 0x8000) != 0;
  bool control = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && !alt && !control) {
    SelectNext((::GetKeyState(VK_SHIFT) & 0x8000) == 0);
    used = true;
    return Failure();
  }
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
    TControl* focused = TControl::FromHandle(::GetFocus());
    if (TButton* button = focused ? focused->AsButton() : nullptr) {
      used = true;
      return button->Click();
    }
  }
  if (message.message == WM_SYSCHAR) {
    if (TButton* button = FindAccessKey(static_cast<char>(message.wParam))) {
      button->SetFocus();
      used = true;
      return button->Click();
    }
  }
  return Failure();
}

void TForm::OnDpiChanged(int pixelsPerInch, const RECT& suggested) {
  // The window moved to a monitor of another resolution: lay every control out
  // for it, take the window rectangle Windows gives for it as it is (Windows
  // asked for its size first, WM_GETDPISCALEDSIZE), and the icons drawn for it.
  ApplyPixelsPerInch(pixelsPerInch);
  ::SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  LoadIcons(pixelsPerInch);
  // A page text that needs another line at the new font makes the window
  // taller, from where Windows put it.
  takingDpiRectangle_ = true;
  if (OnPixelsPerInchChanged) OnPixelsPerInchChanged();
  takingDpiRectangle_ = false;
  ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      Close();
      return 0;
    case WM_ACTIVATE:
      // Keep the focused control across a deactivation, as a dialog does.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (Owns(focus) && focus != Handle()) lastFocus_ = focus;
      } else if (lastFocus_ && ::IsWindow(lastFocus_) && ::IsWindowEnabled(lastFocus_)) {
        ::SetFocus(lastFocus_);
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return AnswerColorRequest(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
      // Windows repaints after a change of the colours, but not after high
      // contrast is turned on or off, which changes what the controls draw too.
      ApplyColorScheme();
      break;
    case kGetDpiScaledSize:
      // Windows asks, before the window moves to a monitor of another
      // resolution, what size it will take there: the layout's, in that
      // resolution's frame, which does not grow in step with the client area.
      *reinterpret_cast<SIZE*>(lParam) = DesignedFrameAt(static_cast<int>(wParam));
      return TRUE;
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_QUERYENDSESSION:
      return OnQueryEndSession ? OnQueryEndSession(lParam) : TRUE;
    case WM_ENDSESSION:
      if (OnEndSession) OnEndSession(wParam != FALSE, lParam);
      return 0;
    default:
      break;
  }
  return TControl::HandleMessage(message, wParam, lParam);
}

}  // namespace fw
