// The floor for the setup's start: a window that makes the setup's 13 controls
// as the form describes them, and nothing else. The same kinds of window (the
// class library's own classes, the system's BUTTON class under the group box
// and the buttons), the same styles, places, captions, fonts and visibility,
// and each stacked on top as it is made, as the class library does; no
// layout, text fit, icon, host check, worker or screen-reader support. Its
// window class is "BareWindow", as the bare window's, and it carries the
// setup's manifest and loads the common controls as the setup does.
#include <windows.h>
#include <commctrl.h>

#include "resources/install_form.h"

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

void RegisterOwnClass(const char* name, HINSTANCE instance) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  ::RegisterClassExA(&wc);
}

struct Row {
  const char* className;
  DWORD style, exStyle;
  int parent;  // an earlier row, or -1 for the window
  fw::TControlArgs InstallFormDescription::* args;
};

using D = InstallFormDescription;
constexpr Row kRows[] = {
    {"TPanel", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, -1, &D::PnlMain},
    {"TLabel", 0, 0, 0, &D::LblCaption},
    {"TImage", 0, 0, 0, &D::ImgLabel},
    {"TPanel", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, 0, &D::PnlProgress},
    {"TPaintBox", 0, 0, 3, &D::Pb},
    {"TLabel", 0, 0, 3, &D::Label2},
    {"TLabel", 0, 0, 3, &D::Label3},
    {"BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, 3, &D::GbxProgress},
    {"TGauge", 0, 0, 7, &D::GProgress},
    {"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, 3, &D::BtnDownLoad},
    {"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, 3, &D::BtnHomePage},
    {"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, -1, &D::BtnNext},
    {"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, -1, &D::BtnCancel},
};

HFONT FontOf(const fw::TFont& font) {
  LOGFONTA lf{};
  lf.lfHeight = -font.Height;
  lf.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = font.Italic ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(lf.lfFaceName, font.Name, LF_FACESIZE);
  return ::CreateFontIndirectA(&lf);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  for (const char* name : {"BareWindow", "TPanel", "TLabel", "TImage", "TPaintBox", "TGauge"})
    RegisterOwnClass(name, instance);
  const InstallFormDescription& d = LoadInstallForm();
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
  RECT frame{0, 0, d.Form.Bounds.Width, d.Form.Bounds.Height};
  ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  HWND window =
      ::CreateWindowExA(exStyle, "BareWindow", d.Form.Caption, style, CW_USEDEFAULT, CW_USEDEFAULT,
                        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  HWND made[sizeof(kRows) / sizeof(kRows[0])] = {};
  int count = 0;
  for (const Row& row : kRows) {
    const fw::TControlArgs& args = d.*row.args;
    const fw::TBounds& b = args.Bounds;
    made[count] = ::CreateWindowExA(row.exStyle, row.className, args.Caption,
                                    row.style | WS_CHILD | WS_CLIPSIBLINGS | (args.Visible ? WS_VISIBLE : 0), b.Left,
                                    b.Top, b.Width, b.Height, row.parent < 0 ? window : made[row.parent],
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(args.Id)), instance, nullptr);
    ::SendMessageA(made[count], WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(args.Font)), FALSE);
    ::SetWindowPos(made[count], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ++count;
  }
  ::ShowWindow(window, SW_SHOWNORMAL);
  ::UpdateWindow(window);
  MSG message;
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
  return 0;
}
