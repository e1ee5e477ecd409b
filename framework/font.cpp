#include "framework/font.h"

namespace fw {

int ScreenPixelsPerInch() {
  static const int ppi = [] {
    WindowDc screen(nullptr);
    int value = ::GetDeviceCaps(screen.Dc(), LOGPIXELSY);
    return value > 0 ? value : kDesignPixelsPerInch;
  }();
  return ppi;
}

int WindowPixelsPerInch(HWND window) {
  // Windows 10 1607 and later know each monitor's setting; looked up at run
  // time so that earlier systems still run the setup.
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
  UINT dpi = getDpiForWindow && window ? getDpiForWindow(window) : 0;
  return dpi > 0 ? static_cast<int>(dpi) : ScreenPixelsPerInch();
}

int ScaleForDpi(int designPixels, int pixelsPerInch) {
  return ::MulDiv(designPixels, pixelsPerInch, kDesignPixelsPerInch);
}

UniqueGdiObject CreateGdiFont(const TFont& font, int pixelsPerInch) {
  LOGFONTA lf{};
  // A negative height asks for the character height, not the cell height.
  lf.lfHeight = -ScaleForDpi(font.Height, pixelsPerInch);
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
