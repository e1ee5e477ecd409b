// Fonts as the layout describes them, made into GDI fonts at the screen's resolution.
#pragma once

#include <windows.h>

#include <string>

#include "framework/handles.h"

namespace fw {

// Character height in pixels at 96 pixels per inch.
struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = 11;
  bool Bold = false;
  bool Italic = false;
  COLORREF Color = ::GetSysColor(COLOR_WINDOWTEXT);
};

// Pixels per inch of the screen, read once.
int ScreenPixelsPerInch();

// Scales a length given for 96 pixels per inch to the screen's setting.
int ScaleToScreen(int designPixels);

// A GDI font for `font`, its height scaled to the screen.
UniqueGdiObject CreateGdiFont(const TFont& font);

}  // namespace fw
