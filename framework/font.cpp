#include "framework/font.h"

namespace fw {

int ScreenPixelsPerInch() {
  static const int ppi = [] {
    WindowDc screen(nullptr);
    int value = ::GetDeviceCaps(screen.Dc(), LOGPIXELSY);
    return value > 0 ? value : 96;
  }();
  return ppi;
}

int ScaleToScreen(int designPixels) { return ::MulDiv(designPixels, ScreenPixelsPerInch(), 96); }

UniqueGdiObject CreateGdiFont(const TFont& font) {
  LOGFONTA lf{};
  // A negative height asks for the character height, not the cell height.
  lf.lfHeight = -ScaleToScreen(font.Height);
  lf.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = font.Italic ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  lstrcpynA(lf.lfFaceName, font.Name.c_str(), LF_FACESIZE);
  return UniqueGdiObject(::CreateFontIndirectA(&lf));
}

}  // namespace fw
