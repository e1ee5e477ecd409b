// Colours of the layout, and the colour text is drawn in so that it can be
// read in the user's colour scheme: Windows does not recolour what a program
// paints in colours of its own.
#pragma once

#include <windows.h>

namespace fw {

// A colour as the layout gives it: an RGB value, or one of the system's
// colours (a COLOR_ index with the top bit set), looked up each time it is
// drawn so that it follows a change of the scheme.
using TColor = DWORD;
constexpr TColor SystemColor(int index) { return 0x80000000u | static_cast<DWORD>(index); }
constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
// The colour of text on the button face, the background of every control of
// this library. A scheme may set it apart from the window text colour (a dark
// page with light buttons), so text on the face is never in the latter.
constexpr TColor clBtnText = SystemColor(COLOR_BTNTEXT);
COLORREF ColorToRGB(TColor color);

// WCAG 2's relative luminance of an sRGB colour, from 0 (black) to 1 (white),
// and the contrast ratio of two colours, from 1 to 21.
double RelativeLuminance(COLORREF color);
double ContrastRatio(COLORREF a, COLORREF b);

// WCAG 2's large text: 18 points, or 14 bold. `height` is the character height
// in pixels at 96 pixels per inch, which a higher resolution scales with the points.
bool IsLargeText(int height, bool bold);

// Whether text of `text` on `background` reaches WCAG 2 AA: 4.5:1, 3:1 when large.
bool IsReadable(COLORREF text, COLORREF background, bool largeText);

// The colour to draw text of the design colour `design` on `background` in:
// the design's own where it can be read there and high contrast is off;
// otherwise `system`, the system's colour for that kind of text.
COLORREF ReadableTextColor(COLORREF design, COLORREF background, bool largeText, bool highContrast, COLORREF system);

// Whether the user has turned high contrast on (false where the system cannot tell).
bool HighContrastOn();

}  // namespace fw
