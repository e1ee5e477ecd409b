#include "framework/theme.h"

#include <vssym32.h>

#include "framework/handles.h"
#include "framework/system_library.h"

namespace fw {

namespace {
// uxtheme.dll and its functions, for the life of the process.
struct ThemeLibrary {
  ThemeLibrary() {
    ThemeFunctions found;
    found.openThemeData = library.Function<decltype(found.openThemeData)>("OpenThemeData");
    found.getThemeColor = library.Function<decltype(found.getThemeColor)>("GetThemeColor");
    found.closeThemeData = library.Function<decltype(found.closeThemeData)>("CloseThemeData");
    found.setWindowTheme = library.Function<decltype(found.setWindowTheme)>("SetWindowTheme");
    if (found.Available()) functions = found;
  }
  SystemLibrary library{L"uxtheme.dll"};
  ThemeFunctions functions;
};

struct ThemeTraits {
  using Handle = HTHEME;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { Theme().closeThemeData(h); }
};
}  // namespace

const ThemeFunctions& Theme() {
  // Reached first on the main thread, while the window is made.
  static const ThemeLibrary theme;
  return theme.functions;
}

std::optional<COLORREF> ThemedGroupBoxCaptionColor() {
  const ThemeFunctions& theme = Theme();
  if (!theme.Available()) return std::nullopt;
  UniqueResource<ThemeTraits> data(theme.openThemeData(nullptr, L"Button"));
  COLORREF color = 0;
  if (!data || FAILED(theme.getThemeColor(data.Get(), BP_GROUPBOX, GBS_NORMAL, TMT_TEXTCOLOR, &color)))
    return std::nullopt;
  return color;
}

void SetWindowThemed(HWND window, bool themed) {
  const ThemeFunctions& theme = Theme();
  if (!theme.Available()) return;
  // A theme list that names no theme turns the theme off for this window
  // (Wine refuses the empty one that Windows documents); none gives it back.
  const wchar_t* noTheme = themed ? nullptr : L" ";
  theme.setWindowTheme(window, noTheme, noTheme);
}

}  // namespace fw
