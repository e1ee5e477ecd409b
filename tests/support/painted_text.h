// What a paint box shows, read from the screen, and what it should show,
// drawn here with the same font and the same line breaking.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<DWORD> rgb;  // row by row, top first
  bool operator==(const Pixels& other) const {
    return width == other.width && height == other.height && rgb == other.rgb;
  }
};

// The window's pixels as the screen shows them now: the whole window, or its client area only.
Pixels CaptureFromScreen(HWND window, bool clientOnly = false);

// A page text drawn justified on the button face, as the wizard's panel draws
// it: bold 11-pixel "MS Sans Serif" in `color`, the first line at the tag's
// height, all scaled from 96 to `pixelsPerInch`.
Pixels RenderPageText(const std::string& text, int width, int height, int tag, COLORREF color, int pixelsPerInch = 96);

// The rows from `first` on.
Pixels RowsFrom(const Pixels& pixels, int first);

// Writes the pixels as a 32-bit BMP file.
void SaveBitmap(const Pixels& pixels, const std::string& path);

// Which system icon of the message boxes (IDI_HAND, IDI_EXCLAMATION,
// IDI_ASTERISK, IDI_QUESTION) the box `box` of any process shows, read from
// the screen: the one that, drawn on the box's own background, gives the same
// pixels. Null when none does. (An icon handle is the box's process's own, so
// it cannot be compared with one loaded here.)
LPCSTR ShownMessageBoxIcon(HWND box);
// What the box's icon control shows, against each icon, for a failure.
std::string DescribeShownIcon(HWND box);

// How many pixels differ, for a readable failure.
int DifferingPixels(const Pixels& a, const Pixels& b);

}  // namespace testing_support
