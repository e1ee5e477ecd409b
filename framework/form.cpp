#include "framework/form.h"

#include <algorithm>
#include <cctype>

#include <oleacc.h>

#include "framework/application.h"
#include "framework/controls.h"

namespace fw {
namespace {

constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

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

AccessibleFacts TForm::Accessible() const { return {ROLE_SYSTEM_DIALOG, 0, true}; }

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

TForm::TForm(const char* className, const TControlArgs& args, const char* iconResource) : TControl(nullptr, args) {
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  icon_.Reset(static_cast<HICON>(::LoadImageA(instance, iconResource, IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                              ::GetSystemMetrics(SM_CYICON), 0)));
  smallIcon_.Reset(static_cast<HICON>(::LoadImageA(instance, iconResource, IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                   ::GetSystemMetrics(SM_CYSMICON), 0)));
  RegisterClassOnce(className);
  // Made at its size and in its place, so that showing it moves nothing.
  const RECT placement = CentredOnScreen(DesignedFrame(0));
  if (!CreateHandle(className, kFormStyle, kFormExStyle, Application.Handle(), &placement)) return;
  // A window made on a monitor of another resolution than the screen's takes
  // that monitor's; its controls, made later, take the window's.
  const int monitorPixelsPerInch = WindowPixelsPerInch(Handle());
  if (monitorPixelsPerInch != PixelsPerInch()) ApplyPixelsPerInch(monitorPixelsPerInch);
  SetClientHeightAsDesigned(0);
  ::SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.Get()));
  ::SendMessageA(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.Get()));
}

TForm::~TForm() = default;

SIZE TForm::DesignedFrame(int taller) const {
  RECT frame{0, 0, Scale(Args().Bounds.Width), Scale(Args().Bounds.Height) + taller};
  ::AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

RECT TForm::CentredOnScreen(SIZE size) {
  const int left = (::GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2;
  const int top = (::GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2;
  return RECT{left, top, left + size.cx, top + size.cy};
}

void TForm::SetClientHeightAsDesigned(int taller) {
  const SIZE frame = DesignedFrame(taller);
  const int width = frame.cx;
  const int height = frame.cy;
  RECT now{};
  ::GetWindowRect(Handle(), &now);
  if (now.right - now.left == width && now.bottom - now.top == height) return;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoA(::MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT placed = ResizedAboutCentre(now, width, height, monitor.rcWork);
  SetBounds(placed.left, placed.top, width, height);
}

void TForm::Show() {
  const RECT centred = CentredOnScreen(SIZE{Width(), Height()});
  SetBounds(centred.left, centred.top, centred.right - centred.left, centred.bottom - centred.top);
  if (OnShow) OnShow();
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
    if (own && std::toupper(static_cast<unsigned char>(own)) == std::toupper(static_cast<unsigned char>(key)))
      return button;
  }
  return nullptr;
}

Failure TForm::HandleDialogKey(const MSG& message, bool& used) {
  used = false;
  if (!Owns(message.hwnd)) return Failure();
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
  // for it and take the window rectangle Windows suggests for it.
  ApplyPixelsPerInch(pixelsPerInch);
  ::SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (OnPixelsPerInchChanged) OnPixelsPerInchChanged();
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
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_QUERYENDSESSION:
      return OnQueryEndSession ? OnQueryEndSession() : TRUE;
    case WM_ENDSESSION:
      if (OnEndSession) OnEndSession(wParam != FALSE);
      return 0;
    default:
      break;
  }
  return TControl::HandleMessage(message, wParam, lParam);
}

}  // namespace fw
