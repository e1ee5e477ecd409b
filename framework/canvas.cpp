#include "framework/canvas.h"

namespace fw {

TCanvas::TCanvas(HDC dc, const TFont& font, int pixelsPerInch)
    : dc_(dc), pixelsPerInch_(pixelsPerInch), font_(CreateGdiFont(font, pixelsPerInch)), select_(dc, font_.Get()) {
  ::SetTextColor(dc_, TextColorOnButtonFace(font));
  ::SetBkMode(dc_, TRANSPARENT);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  ::TextOutA(dc_, x, y, text.data(), static_cast<int>(text.size()));
}

SIZE TCanvas::Extent(const std::string& text) const {
  SIZE size{};
  ::GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

int TCanvas::TextWidth(const std::string& text) const { return Extent(text).cx; }

int TCanvas::TextHeight(const std::string& text) const { return Extent(text).cy; }

}  // namespace fw
