// What Windows draws around a top-level window at a given resolution: its
// frame and the sizes of its title-bar icons. A per-monitor aware window's
// title bar and borders follow its own monitor, not the system's resolution.
#pragma once

#include <windows.h>

namespace fw {

// AdjustWindowRectExForDpi, as the system has it; null before Windows 10 1607.
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
AdjustWindowRectExForDpiFunction SystemAdjustWindowRectExForDpi();

// How far a window's frame reaches beyond its client area on each side, in pixels.
struct FrameThickness {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// The frame of a window without a menu, of `style` and `exStyle`, at
// `pixelsPerInch`: by `adjust`, or, where the system lacks it, by
// AdjustWindowRectEx at the system's resolution, the only one such a system
// draws frames at.
FrameThickness FrameAt(DWORD style, DWORD exStyle, int pixelsPerInch,
                       AdjustWindowRectExForDpiFunction adjust = SystemAdjustWindowRectExForDpi());

// The outer size of a window whose client area is `client` inside `frame`.
SIZE AroundClient(SIZE client, const FrameThickness& frame);

// The size of the icon that system metric `metric` (SM_CXICON or SM_CXSMICON)
// names at `pixelsPerInch`.
int IconSizeAt(int metric, int pixelsPerInch);

}  // namespace fw
