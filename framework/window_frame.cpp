#include "framework/window_frame.h"

#include "framework/font.h"

namespace fw {
namespace {

// A function of user32 that not every supported system has, looked up once.
template <class Function>
Function User32Function(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

AdjustWindowRectExForDpiFunction SystemAdjustWindowRectExForDpi() {
  static const auto adjust = User32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
  return adjust;
}

FrameThickness FrameAt(DWORD style, DWORD exStyle, int pixelsPerInch, AdjustWindowRectExForDpiFunction adjust) {
  RECT outer{0, 0, 0, 0};
  const bool adjusted = adjust && adjust(&outer, style, FALSE, exStyle, static_cast<UINT>(pixelsPerInch));
  if (!adjusted) {
    outer = RECT{0, 0, 0, 0};
    ::AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  }
  return {static_cast<int>(-outer.left), static_cast<int>(-outer.top), static_cast<int>(outer.right),
          static_cast<int>(outer.bottom)};
}

SIZE AroundClient(SIZE client, const FrameThickness& frame) {
  return SIZE{client.cx + frame.Left + frame.Right, client.cy + frame.Top + frame.Bottom};
}

int IconSizeAt(int metric, int pixelsPerInch) {
  // Icon sizes grow in step with the resolution (as GetSystemMetricsForDpi
  // gives them), from the system resolution's, which is all that
  // GetSystemMetrics tells a per-monitor aware program.
  return ::MulDiv(::GetSystemMetrics(metric), pixelsPerInch, ScreenPixelsPerInch());
}

}  // namespace fw
