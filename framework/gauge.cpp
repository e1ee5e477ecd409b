#include "framework/gauge.h"

#include <algorithm>
#include <string>

namespace fw {

namespace {
constexpr int kMinValue = 0;
constexpr int kMaxValue = 100;
}  // namespace

std::string GaugeText(int percent) { return std::to_string(percent) + "%"; }

TGauge::TGauge(TControl* parent, const TControlArgs& args) : TControl(parent, args) {
  RegisterClassOnce("TGauge");
  CreateHandle("TGauge", 0, 0);
  SetCaption(GaugeText(progress_));
}

void TGauge::SetProgress(int value) {
  value = std::clamp(value, kMinValue, kMaxValue);
  if (value == progress_) return;
  progress_ = value;
  // The window text mirrors the percentage, for screen readers and tests.
  SetCaption(GaugeText(progress_));
  Repaint();
}

void TGauge::Paint(HDC dc) {
  RECT outer{0, 0, Width(), Height()};
  ::FrameRect(dc, &outer, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  RECT inner{1, 1, outer.right - 1, outer.bottom - 1};
  int barRight = inner.left + ::MulDiv(inner.right - inner.left, progress_ - kMinValue,
                                       kMaxValue - kMinValue);
  RECT bar{inner.left, inner.top, barRight, inner.bottom};
  RECT rest{barRight, inner.top, inner.right, inner.bottom};
  ::FillRect(dc, &bar, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::FillRect(dc, &rest, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));

  // The text is drawn twice, each time clipped to one part, so that it reads
  // white over the bar and black over the rest: inverted over what lies under it.
  ScopedSelect font(dc, GdiFont());
  std::string text = GaugeText(progress_);
  SIZE size{};
  ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  int x = (outer.right - size.cx) / 2;
  int y = (outer.bottom - size.cy) / 2;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(255, 255, 255));
  ::ExtTextOutA(dc, x, y, ETO_CLIPPED, &bar, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  ::SetTextColor(dc, RGB(0, 0, 0));
  ::ExtTextOutA(dc, x, y, ETO_CLIPPED, &rest, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

}  // namespace fw
