#include "framework/font.h"

#include <utility>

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
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  UINT dpi = getDpiForWindow && window ? getDpiForWindow(window) : 0;
  return dpi > 0 ? static_cast<int>(dpi) : ScreenPixelsPerInch();
}

int ScaleForDpi(int designPixels, int pixelsPerInch) {
  return ::MulDiv(designPixels, pixelsPerInch, kDesignPixelsPerInch);
}

namespace {

LOGFONTA LogicalFont(const TFont& font, int pixelsPerInch) {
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
  lstrcpynA(lf.lfFaceName, font.Name, LF_FACESIZE);
  return lf;
}

// Whether the font mapper made a GDI font of a raster face.
bool IsRaster(HGDIOBJ font) {
  WindowDc screen(nullptr);
  ScopedSelect select(screen.Dc(), font);
  TEXTMETRICA metrics{};
  return ::GetTextMetricsA(screen.Dc(), &metrics) && (metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) == 0;
}

}  // namespace

const char* ScalableFaceOf(const char* face) {
  return ::lstrcmpiA(face, "MS Sans Serif") == 0 ? "Microsoft Sans Serif" : nullptr;
}

bool DrawsWithScalableTwin(bool faceIsRaster, int pixelsPerInch) {
  return faceIsRaster && pixelsPerInch != kDesignPixelsPerInch;
}

COLORREF TextColorOnButtonFace(const TFont& font) { return TextColorOnButtonFace(font, ColorToRGB(font.Color)); }

COLORREF TextColorOnButtonFace(const TFont& font, COLORREF design) {
  return ReadableTextColor(design, ::GetSysColor(COLOR_BTNFACE), IsLargeText(font.Height, font.Bold), HighContrastOn(),
                           ::GetSysColor(COLOR_BTNTEXT));
}

UniqueGdiObject CreateGdiFont(const TFont& font, int pixelsPerInch) {
  LOGFONTA lf = LogicalFont(font, pixelsPerInch);
  UniqueGdiObject designed(::CreateFontIndirectA(&lf));
  const char* twin = ScalableFaceOf(font.Name);
  // At the design's resolution the font mapper is asked nothing more.
  const bool outsideDesign = pixelsPerInch != kDesignPixelsPerInch;
  if (!twin || !designed || !DrawsWithScalableTwin(outsideDesign && IsRaster(designed.Get()), pixelsPerInch))
    return designed;
  lstrcpynA(lf.lfFaceName, twin, LF_FACESIZE);
  // Where the twin is not installed under its name (Wine maps it to a
  // scalable face of its own), the font mapper's scalable stand-in serves as well.
  UniqueGdiObject scalable(::CreateFontIndirectA(&lf));
  return scalable && !IsRaster(scalable.Get()) ? std::move(scalable) : std::move(designed);
}

}  // namespace fw
