// Fonts as the layout describes them, made into GDI fonts at a window's resolution.
#pragma once

#include <windows.h>

#include "framework/colors.h"
#include "framework/handles.h"
#include "framework/text.h"

namespace fw {

// The resolution the layout is given for.
constexpr int kDesignPixelsPerInch = 96;

// Character height in pixels at 96 pixels per inch.
struct TFont {
  const char* Name = "MS Sans Serif";  // a face's name outlives the fonts made of it
  int Height = 11;
  bool Bold = false;
  bool Italic = false;
  TColor Color = clBtnText;
};

// The colour text in `font` is drawn in on the button face, the background of
// every control of this library: the font's own where it can be read there
// and high contrast is off, the system's button-text colour otherwise.
COLORREF TextColorOnButtonFace(const TFont& font);
// The same for text of `font`'s size drawn in `design` instead of its colour.
COLORREF TextColorOnButtonFace(const TFont& font, COLORREF design);

// Pixels per inch of the screen as the program started, read once.
int ScreenPixelsPerInch();

// Pixels per inch of the monitor that `window` is on; the screen's setting
// where Windows cannot tell monitors apart.
int WindowPixelsPerInch(HWND window);

// Scales a length given for 96 pixels per inch to `pixelsPerInch`; exact at 96.
int ScaleForDpi(int designPixels, int pixelsPerInch);

// The scalable face of the same design as the raster face `face` (as
// "Microsoft Sans Serif" is of "MS Sans Serif"); null for any other face.
const char* ScalableFaceOf(const char* face);

// Whether a font of the layout is drawn with its face's scalable twin: a
// raster face comes in a few heights only, so outside the design's resolution
// it would not grow with the layout. At 96 pixels per inch the layout's face stays.
bool DrawsWithScalableTwin(bool faceIsRaster, int pixelsPerInch);

// A GDI font for `font`, its height scaled to `pixelsPerInch`; in the scalable
// twin of its face where that is installed and DrawsWithScalableTwin says so.
UniqueGdiObject CreateGdiFont(const TFont& font, int pixelsPerInch);

}  // namespace fw
