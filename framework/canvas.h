// Text output and measurement on a device context, with a chosen font.
#pragma once

#include <windows.h>

#include "framework/font.h"
#include "framework/handles.h"
#include "framework/text.h"

namespace fw {

// Draws on the button face with the font it was made with, in the colour
// TextColorOnButtonFace gives for it; the background is left as it is.
class TCanvas {
 public:
  // The font is made for `pixelsPerInch`.
  TCanvas(HDC dc, const TFont& font, int pixelsPerInch);
  int PixelsPerInch() const { return pixelsPerInch_; }
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // Draws `text` with its top-left corner at (x, y).
  void TextOut(int x, int y, const String& text);
  // Width in pixels of `text` in the canvas's font.
  int TextWidth(const String& text) const;
  // Height in pixels of `text` in the canvas's font.
  int TextHeight(const String& text) const;

 private:
  SIZE Extent(const String& text) const;

  HDC dc_;
  int pixelsPerInch_;
  UniqueGdiObject font_;
  ScopedSelect select_;
};

}  // namespace fw
