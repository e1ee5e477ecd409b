// Fonts as the layout describes them, made into GDI fonts at a window's resolution.
#pragma once

#include <windows.h>

#include <string>

#include "framework/handles.h"

namespace fw {

// The resolution the layout is given for.
constexpr int kDesignPixelsPerInch = 96;

// Character height in pixels at 96 pixels per inch.
struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = 11;
  bool Bold = false;
  bool Italic = false;
  COLORREF Color = ::GetSysColor(COLOR_WINDOWTEXT);
};

// Pixels per inch of the screen as the program started, read once.
int ScreenPixelsPerInch();

// Pixels per inch of the monitor that `window` is on; the screen's setting
// where Windows cannot tell monitors apart.
int WindowPixelsPerInch(HWND window);

// Scales a length given for 96 pixels per inch to `pixelsPerInch`; exact at 96.
int ScaleForDpi(int designPixels, int pixelsPerInch);

// A GDI font for `font`, its height scaled to `pixelsPerInch`.
UniqueGdiObject CreateGdiFont(const TFont& font, int pixelsPerInch);

}  // namespace fw
