#include "framework/gauge.h"

#include <algorithm>

#include <oleacc.h>

#include "framework/text.h"

namespace fw {

namespace {
constexpr int kMinValue = 0;
constexpr int kMaxValue = 100;

void Fill(HDC dc, const RECT& r, COLORREF color) {
  UniqueGdiObject brush(::CreateSolidBrush(color));
  ::FillRect(dc, &r, static_cast<HBRUSH>(brush.Get()));
}

void Frame(HDC dc, const RECT& r, COLORREF color) {
  UniqueGdiObject brush(::CreateSolidBrush(color));
  ::FrameRect(dc, &r, static_cast<HBRUSH>(brush.Get()));
}
}  // namespace

String GaugeText(int percent) { return IntToStr(percent) + "%"; }

GaugeColors GaugeColorsFor(bool highContrast) {
  static constexpr GaugeColors kDesigned{RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255),
                                         RGB(0, 0, 0)};
  if (!highContrast) return kDesigned;
  return {::GetSysColor(COLOR_WINDOWTEXT), ::GetSysColor(COLOR_HIGHLIGHT), ::GetSysColor(COLOR_WINDOW),
          ::GetSysColor(COLOR_HIGHLIGHTTEXT), ::GetSysColor(COLOR_WINDOWTEXT)};
}

TGauge::TGauge(TControl* parent, const TControlArgs& args) : TControl(parent, args) {
  RegisterClassOnce("TGauge");
  if (CreateHandle("TGauge", 0, 0)) ::SetWindowTextA(Handle(), GaugeText(progress_).c_str());
}

AccessibleFacts TGauge::Accessible() const {
  return {ROLE_SYSTEM_PROGRESSBAR, STATE_SYSTEM_READONLY, false, Parent(), true};
}

void TGauge::SetProgress(int value) {
  value = std::clamp(value, kMinValue, kMaxValue);
  if (value == progress_) return;
  progress_ = value;
  // The window text carries the percentage, the value a reader is told of.
  ::SetWindowTextA(Handle(), GaugeText(progress_).c_str());
  RaiseValueChange(Handle());
  Repaint();
}

void TGauge::Paint(HDC dc) {
  const GaugeColors colors = GaugeColorsFor(HighContrastOn());
  RECT outer{0, 0, Width(), Height()};
  Frame(dc, outer, colors.Frame);
  RECT inner{1, 1, outer.right - 1, outer.bottom - 1};
  int barRight = inner.left + ::MulDiv(inner.right - inner.left, progress_ - kMinValue, kMaxValue - kMinValue);
  RECT bar{inner.left, inner.top, barRight, inner.bottom};
  RECT rest{barRight, inner.top, inner.right, inner.bottom};
  Fill(dc, bar, colors.Bar);
  Fill(dc, rest, colors.Rest);

  // The text is drawn twice, each time clipped to one part, so that it reads
  // white over the bar and black over the rest: inverted over what lies under it.
  ScopedSelect font(dc, GdiFont());
  String text = GaugeText(progress_);
  SIZE size{};
  ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  int x = (outer.right - size.cx) / 2;
  int y = (outer.bottom - size.cy) / 2;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colors.TextOverBar);
  ::ExtTextOutA(dc, x, y, ETO_CLIPPED, &bar, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  ::SetTextColor(dc, colors.TextOverRest);
  ::ExtTextOutA(dc, x, y, ETO_CLIPPED, &rest, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

}  // namespace fw
