#include "framework/colors.h"

namespace fw {

namespace {
constexpr DWORD kSystemColorFlag = 0x80000000u;
constexpr double kNormalTextRatio = 4.5;
constexpr double kLargeTextRatio = 3.0;

// x to the power 2.4 for x from 0.09 to 1: x squared times the fifth root of
// x squared, the root by Newton's method, which converges from 1 within 10
// steps there. (The C library's pow would bring some 2.5 KB into the setup.)
double PowerTwoPointFour(double x) {
  const double square = x * x;
  double root = 1;
  for (int step = 0; step < 16; ++step) {
    const double fourth = root * root * root * root;
    root -= (fourth * root - square) / (5 * fourth);
  }
  return square * root;
}

// An sRGB channel (0 to 255) as linear light, from 0 to 1.
double Linear(BYTE channel) {
  const double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : PowerTwoPointFour((c + 0.055) / 1.055);
}
}  // namespace

COLORREF ColorToRGB(TColor color) {
  if (color & kSystemColorFlag) return ::GetSysColor(static_cast<int>(color & ~kSystemColorFlag));
  return color;
}

double RelativeLuminance(COLORREF color) {
  return 0.2126 * Linear(GetRValue(color)) + 0.7152 * Linear(GetGValue(color)) + 0.0722 * Linear(GetBValue(color));
}

double ContrastRatio(COLORREF a, COLORREF b) {
  double la = RelativeLuminance(a);
  double lb = RelativeLuminance(b);
  if (la < lb) {
    double t = la;
    la = lb;
    lb = t;
  }
  return (la + 0.05) / (lb + 0.05);
}

bool IsLargeText(int height, bool bold) {
  // A point is 1/72 inch, so at 96 pixels per inch `height` pixels are height * 72 / 96 points.
  const int points = bold ? 14 : 18;
  return height * 72 >= points * 96;
}

bool IsReadable(COLORREF text, COLORREF background, bool largeText) {
  return ContrastRatio(text, background) >= (largeText ? kLargeTextRatio : kNormalTextRatio);
}

COLORREF ReadableTextColor(COLORREF design, COLORREF background, bool largeText, bool highContrast, COLORREF system) {
  if (highContrast || !IsReadable(design, background, largeText)) return system;
  return design;
}

bool HighContrastOn() {
  HIGHCONTRASTA state{};
  state.cbSize = sizeof(state);
  return ::SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof(state), &state, 0) &&
         (state.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace fw
