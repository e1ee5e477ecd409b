#include "framework/control.h"

#include "framework/application.h"

namespace fw {
namespace {

// The window procedure of each superclassed system class, by our class name:
// a handful, so a list (a map would bring its own code in).
struct BaseProc {
  const char* className;  // the library's class names are literals
  WNDPROC proc;
};

List<BaseProc>& BaseProcs() {
  static List<BaseProc> procs;
  return procs;
}

WNDPROC BaseProcOf(const char* className) {
  for (const BaseProc& base : BaseProcs())
    if (::lstrcmpA(base.className, className) == 0) return base.proc;
  return nullptr;
}

}  // namespace

HBRUSH ButtonFaceBrush() { return ::GetSysColorBrush(COLOR_BTNFACE); }

LRESULT AnswerColorRequest(HDC dc, HWND child) {
  const TControl* control = TControl::FromHandle(child);
  static constexpr TFont kDefaultFont{};
  ::SetTextColor(dc, TextColorOnButtonFace(control ? control->Font() : kDefaultFont));
  ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
  ::SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(ButtonFaceBrush());
}

TControl::TControl(TControl* parent, const TControlArgs& args)
    : parent_(parent),
      args_(args),
      font_(args.Font),
      tabOrder_(args.TabOrder),
      pixelsPerInch_(parent ? parent->pixelsPerInch_ : ScreenPixelsPerInch()) {
  if (parent_) parent_->children_.push_back(this);
  gdiFont_ = CreateGdiFont(font_, pixelsPerInch_);
}

TControl::~TControl() {
  if (parent_) {
    auto& siblings = parent_->children_;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
      if (*it == this) {
        siblings.erase(it);
        break;
      }
    }
  }
}

void TControl::RegisterClassOnce(const char* className, const char* baseClass) {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof(existing);
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  if (::GetClassInfoExA(instance, className, &existing)) return;

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  if (baseClass) {
    ::GetClassInfoExA(nullptr, baseClass, &wc);
    BaseProcs().push_back({className, wc.lpfnWndProc});
  } else {
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  }
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &TControl::WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = className;
  ::RegisterClassExA(&wc);
}

bool TControl::CreateHandle(const char* className, DWORD style, DWORD exStyle, HWND owner, const RECT* placement) {
  baseProc_ = BaseProcOf(className);
  const TBounds& b = args_.Bounds;
  HWND parentWindow = parent_ ? parent_->Handle() : owner;
  if (parent_) style |= WS_CHILD | WS_CLIPSIBLINGS;
  if (args_.Visible && parent_) style |= WS_VISIBLE;
  HMENU id = parent_ ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(args_.Id)) : nullptr;
  const RECT r =
      placement ? *placement
                : RECT{Scale(b.Left), Scale(b.Top), Scale(b.Left) + Scale(b.Width), Scale(b.Top) + Scale(b.Height)};
  ::CreateWindowExA(exStyle, className, args_.Caption, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                    parentWindow, id, ::GetModuleHandleW(nullptr), this);
  if (!handle_) {
    creationFailure_ = Failure("Error creating window class " + String(className), ::GetLastError());
    return false;
  }
  ::SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(gdiFont_.Get()), FALSE);
  // Later siblings lie over earlier ones, as the layout stacks them.
  if (parent_) ::SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return true;
}

TControl* TControl::FromHandle(HWND window) {
  // Every class of this library has our window procedure; its windows keep
  // their control in the user data. (A window property would cost a round trip
  // to the window server for each message under Wine.)
  if (!window || ::GetClassLongPtrA(window, GCLP_WNDPROC) != reinterpret_cast<ULONG_PTR>(&TControl::WindowProc))
    return nullptr;
  return reinterpret_cast<TControl*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
}

LRESULT CALLBACK TControl::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* self = static_cast<TControl*>(create->lpCreateParams);
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->handle_.Reset(window);
  }
  TControl* self = FromHandle(window);
  if (!self) return ::DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    LRESULT result = self->CallBaseProc(message, wParam, lParam);
    self->handle_.Release();
    return result;
  }
  // A failure goes no further than the system's dispatch: the application shows it.
  LRESULT result = 0;
  Application.HandleFailure(self->Dispatch(message, wParam, lParam, result));
  return result;
}

Failure TControl::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_COMMAND && lParam != 0) {
    if (TControl* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
      result = 0;
      return child->Notify(HIWORD(wParam));
    }
  }
  result = HandleMessage(message, wParam, lParam);
  return Failure();
}

LRESULT TControl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The object id is a 32-bit value, whatever the width of lParam.
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT && Accessible().Role != 0) {
    if (LRESULT reference = AnswerClientObjectRequest(Handle(), wParam)) return reference;
  }
  if (message == WM_PAINT && !baseProc_) {
    PaintScope paint(Handle());
    Paint(paint.Dc());
    return 0;
  }
  if (message == WM_PRINTCLIENT && !baseProc_) {
    Paint(reinterpret_cast<HDC>(wParam));
    return 0;
  }
  return CallBaseProc(message, wParam, lParam);
}

LRESULT TControl::CallBaseProc(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = handle_.Get();
  if (baseProc_) return ::CallWindowProcA(baseProc_, window, message, wParam, lParam);
  return ::DefWindowProcA(window, message, wParam, lParam);
}

namespace {
RECT RectInParent(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}
}  // namespace

int TControl::Left() const { return RectInParent(Handle()).left; }
int TControl::Top() const { return RectInParent(Handle()).top; }
int TControl::Width() const {
  RECT r = RectInParent(Handle());
  return r.right - r.left;
}
int TControl::Height() const {
  RECT r = RectInParent(Handle());
  return r.bottom - r.top;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // Reading the place costs nothing; moving a window to where it is costs a
  // round of messages.
  const RECT now = RectInParent(Handle());
  if (now.left == left && now.top == top && now.right - now.left == width && now.bottom - now.top == height) return;
  ::SetWindowPos(Handle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TControl::SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }

TBounds TControl::DesignedBounds() const {
  const TBounds& b = args_.Bounds;
  return {Scale(b.Left), Scale(b.Top), Scale(b.Width), Scale(b.Height)};
}

void TControl::PlaceAsDesigned(int down, int taller) {
  if (!parent_) return;
  const TBounds b = DesignedBounds();
  SetBounds(b.Left, b.Top + down, b.Width, b.Height + taller);
}

bool TControl::Visible() const { return (::GetWindowLongA(Handle(), GWL_STYLE) & WS_VISIBLE) != 0; }

void TControl::SetVisible(bool visible) { ::ShowWindow(Handle(), visible ? SW_SHOWNA : SW_HIDE); }

bool TControl::Enabled() const { return ::IsWindowEnabled(Handle()) != FALSE; }

void TControl::SetEnabled(bool enabled) { ::EnableWindow(Handle(), enabled ? TRUE : FALSE); }

String TControl::Caption() const {
  // The messages GetWindowTextLengthA and GetWindowTextA send to a window of
  // this process, without two more imports.
  int length = static_cast<int>(::SendMessageA(Handle(), WM_GETTEXTLENGTH, 0, 0));
  String text(static_cast<size_t>(length) + 1, '\0');
  text.resize(static_cast<size_t>(
      ::SendMessageA(Handle(), WM_GETTEXT, static_cast<WPARAM>(length) + 1, reinterpret_cast<LPARAM>(&text[0]))));
  return text;
}

void TControl::SetCaption(const char* caption) {
  ::SetWindowTextA(Handle(), caption);
  // A reader says the new name of the object it is on ("Next" becoming
  // "Finish") and reads a page's new text.
  RaiseNameChange(Handle());
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  UpdateGdiFont();
  ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TControl::UpdateGdiFont() {
  // The window lets go of the old font before it is deleted.
  UniqueGdiObject replacement = CreateGdiFont(font_, pixelsPerInch_);
  ::SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(replacement.Get()), FALSE);
  gdiFont_ = std::move(replacement);
}

void TControl::ApplyPixelsPerInch(int pixelsPerInch) {
  pixelsPerInch_ = pixelsPerInch;
  UpdateGdiFont();
  PlaceAsDesigned();
  PixelsPerInchApplied();
  for (TControl* child : children_) child->ApplyPixelsPerInch(pixelsPerInch);
  ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TControl::SetFocus() { ::SetFocus(Handle()); }

void TControl::Repaint() {
  ::InvalidateRect(Handle(), nullptr, TRUE);
  ::UpdateWindow(Handle());
}

void TControl::ApplyColorScheme() {
  ColorSchemeChanged();
  for (TControl* child : children_) child->ApplyColorScheme();
  if (!parent_) ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace fw
