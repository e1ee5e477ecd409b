// The visual-style functions the controls call. uxtheme.dll is not one of the
// system's known DLLs, so it is not imported: it is loaded from the system
// folder (framework/system_library.h) at the first call, once.
#pragma once

#include <windows.h>
#include <uxtheme.h>

#include <optional>

namespace fw {

struct ThemeFunctions {
  decltype(&::OpenThemeData) openThemeData = nullptr;
  decltype(&::GetThemeColor) getThemeColor = nullptr;
  decltype(&::CloseThemeData) closeThemeData = nullptr;
  decltype(&::SetWindowTheme) setWindowTheme = nullptr;

  bool Available() const { return openThemeData && getThemeColor && closeThemeData && setWindowTheme; }
};

// The functions of the system folder's uxtheme.dll; all null where it (or one
// of them) cannot be had, and windows then keep the look they have without a theme.
const ThemeFunctions& Theme();

// The colour the active theme draws a group box's caption in; none when no
// theme is active (as under high contrast on Windows) or uxtheme.dll is missing.
std::optional<COLORREF> ThemedGroupBoxCaptionColor();

// Turns the theme off for `window` (the classic look), or gives it back.
void SetWindowThemed(HWND window, bool themed);

}  // namespace fw
