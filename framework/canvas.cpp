#include "framework/canvas.h"

namespace fw {

TCanvas::TCanvas(HDC dc, const TFont& font, int pixelsPerInch)
    : dc_(dc), pixelsPerInch_(pixelsPerInch), font_(CreateGdiFont(font, pixelsPerInch)), select_(dc, font_.Get()) {
  ::SetTextColor(dc_, TextColorOnButtonFace(font));
  ::SetBkMode(dc_, TRANSPARENT);
}

void TCanvas::TextOut(int x, int y, const String& text) {
  ::ExtTextOutA(dc_, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
}

SIZE TCanvas::Extent(const String& text) const {
  SIZE size{};
  ::GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

int TCanvas::TextWidth(const String& text) const { return Extent(text).cx; }

int TCanvas::TextHeight(const String& text) const { return Extent(text).cy; }

}  // namespace fw
