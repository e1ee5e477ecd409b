#include "tests/support/painted_text.h"

#include <cstdio>
#include <iterator>

#include "framework/canvas.h"
#include "framework/handles.h"
#include "tests/support/windows_under_test.h"
#include "wizard/text_panel.h"

namespace testing_support {
namespace {

// Reads a bitmap selected in nothing as 32-bit top-down pixels.
Pixels ReadBitmap(HDC dc, HBITMAP bitmap, int width, int height) {
  Pixels pixels;
  pixels.width = width;
  pixels.height = height;
  pixels.rgb.resize(static_cast<size_t>(width) * height);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  ::GetDIBits(dc, bitmap, 0, height, pixels.rgb.data(), &info, DIB_RGB_COLORS);
  for (DWORD& p : pixels.rgb) p &= 0x00FFFFFF;
  return pixels;
}

// A memory bitmap compatible with the screen, drawn on through `draw`.
template <class Draw>
Pixels DrawOffscreen(int width, int height, Draw draw) {
  fw::WindowDc screen(nullptr);
  HDC memory = ::CreateCompatibleDC(screen.Dc());
  fw::UniqueGdiObject bitmap(::CreateCompatibleBitmap(screen.Dc(), width, height));
  {
    fw::ScopedSelect select(memory, bitmap.Get());
    draw(memory, screen.Dc());
  }
  Pixels pixels = ReadBitmap(memory, static_cast<HBITMAP>(bitmap.Get()), width, height);
  ::DeleteDC(memory);
  return pixels;
}

}  // namespace

Pixels CaptureFromScreen(HWND window, bool clientOnly) {
  RECT r{};
  if (clientOnly) {
    ::GetClientRect(window, &r);
    ::MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
  } else {
    ::GetWindowRect(window, &r);
  }
  int width = r.right - r.left;
  int height = r.bottom - r.top;
  return DrawOffscreen(width, height, [&](HDC memory, HDC screen) {
    ::BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  });
}

Pixels RenderPageText(const std::string& text, int width, int height, int tag, COLORREF color, int pixelsPerInch) {
  return DrawOffscreen(width, height, [&](HDC memory, HDC) {
    RECT all{0, 0, width, height};
    ::FillRect(memory, &all, ::GetSysColorBrush(COLOR_BTNFACE));
    fw::TFont font;
    font.Bold = true;
    font.Color = color;
    fw::TCanvas canvas(memory, font, pixelsPerInch);
    DrawJustified(canvas, text, width, tag);
  });
}

namespace {

const LPCSTR kBoxIcons[] = {IDI_HAND, IDI_EXCLAMATION, IDI_ASTERISK, IDI_QUESTION};
constexpr const char* kBoxIconNames[] = {"stop", "warning", "information", "question"};

HWND IconControl(HWND box) {
  HWND control = nullptr;
  for (HWND child : ChildrenTopDown(box)) {
    if ((::GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) control = child;
  }
  return control;
}

// The system's icon drawn at the size shown, on the background shown: an
// icon's corners are transparent, so the first pixel is the background.
Pixels DrawnAsShown(LPCSTR icon, const Pixels& shown) {
  const DWORD background = shown.rgb.front();
  return DrawOffscreen(shown.width, shown.height, [&](HDC memory, HDC) {
    fw::UniqueGdiObject brush(::CreateSolidBrush(RGB(background >> 16, (background >> 8) & 0xFF, background & 0xFF)));
    RECT all{0, 0, shown.width, shown.height};
    ::FillRect(memory, &all, static_cast<HBRUSH>(brush.Get()));
    ::DrawIconEx(memory, 0, 0, ::LoadIconA(nullptr, icon), shown.width, shown.height, 0, nullptr, DI_NORMAL);
  });
}

}  // namespace

LPCSTR ShownMessageBoxIcon(HWND box) {
  HWND control = IconControl(box);
  if (!control) return nullptr;
  const Pixels shown = CaptureFromScreen(control, true);
  if (shown.rgb.empty()) return nullptr;
  for (LPCSTR icon : kBoxIcons) {
    if (DrawnAsShown(icon, shown) == shown) return icon;
  }
  return nullptr;
}

std::string DescribeShownIcon(HWND box) {
  HWND control = IconControl(box);
  if (!control) return "the box has no icon control";
  RECT r{};
  ::GetWindowRect(control, &r);
  char line[200];
  std::snprintf(line, sizeof(line), "icon control %ldx%ld at (%ld,%ld), box %s, screen %dx%d;", r.right - r.left,
                r.bottom - r.top, r.left, r.top, ::IsWindowVisible(box) ? "visible" : "hidden",
                ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  std::string described = line;
  const Pixels shown = CaptureFromScreen(control, true);
  if (shown.rgb.empty()) return described + " nothing read";
  std::snprintf(line, sizeof(line), " first pixel %06lx; pixels differing from", shown.rgb.front());
  described += line;
  for (size_t i = 0; i < std::size(kBoxIcons); ++i) {
    std::snprintf(line, sizeof(line), " %s %d", kBoxIconNames[i],
                  DifferingPixels(DrawnAsShown(kBoxIcons[i], shown), shown));
    described += line;
  }
  return described + " of " + std::to_string(shown.rgb.size());
}

Pixels RowsFrom(const Pixels& pixels, int first) {
  Pixels rows;
  rows.width = pixels.width;
  rows.height = pixels.height - first;
  rows.rgb.assign(pixels.rgb.begin() + static_cast<long>(first) * pixels.width, pixels.rgb.end());
  return rows;
}

void SaveBitmap(const Pixels& pixels, const std::string& path) {
  BITMAPINFOHEADER info{};
  info.biSize = sizeof(info);
  info.biWidth = pixels.width;
  info.biHeight = -pixels.height;
  info.biPlanes = 1;
  info.biBitCount = 32;
  info.biCompression = BI_RGB;
  const DWORD dataSize = static_cast<DWORD>(pixels.rgb.size() * sizeof(DWORD));
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + dataSize;
  fw::UniqueFile out(
      ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  ::WriteFile(out.Get(), &file, sizeof(file), &written, nullptr);
  ::WriteFile(out.Get(), &info, sizeof(info), &written, nullptr);
  ::WriteFile(out.Get(), pixels.rgb.data(), dataSize, &written, nullptr);
}

int DifferingPixels(const Pixels& a, const Pixels& b) {
  if (a.rgb.size() != b.rgb.size()) return -1;
  int differing = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) differing += a.rgb[i] != b.rgb[i];
  return differing;
}

}  // namespace testing_support
