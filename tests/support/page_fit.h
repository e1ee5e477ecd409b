// A wizard page read back from the real window: the page text whole inside
// its box, and every control inside the client area and clear of the others.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace testing_support {

// What a page shows in its text box: the text, the tag its first line starts
// at (for 96 pixels per inch) and the text's colour.
struct PageTextShown {
  const char* name;
  const char* text;
  int tag;
  COLORREF color;
};

PageTextShown WelcomePage();
PageTextShown WarningPage();
PageTextShown CopyPage();
PageTextShown FinishPage();

// Waits until `condition` holds or a time limit passes; gives whether it did.
// (A wizard of this process needs its messages served meanwhile.)
using Waiter = std::function<bool(const std::function<bool()>& condition)>;

// Checks the page `page` of `wizard`, laid out at `pixelsPerInch`, with test
// failures: the text's last line ends inside the box, which is as tall as the
// layout makes it or just as much taller as the text needs; the window's
// pixels show the whole text and nothing of it in the box's last rows; every
// visible control lies inside its parent and over no sibling, but where the
// layout puts one over the text box; the client area is as much taller as the box.
void ExpectPageFits(HWND wizard, const PageTextShown& page, int pixelsPerInch, const Waiter& wait);

}  // namespace testing_support
