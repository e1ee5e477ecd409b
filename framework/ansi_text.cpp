#include "framework/ansi_text.h"

namespace fw {

size_t LastCharacterStart(const String& text, UINT codePage) {
  if (codePage == CP_ACP) codePage = ::GetACP();
  size_t last = text.size();
  for (size_t i = 0; i < text.size();) {
    last = i;
    const bool lead = ::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[i])) && i + 1 < text.size();
    i += lead ? 2 : 1;
  }
  return last;
}

bool EndsWithBackslash(const String& text, UINT codePage) {
  const size_t last = LastCharacterStart(text, codePage);
  return last + 1 == text.size() && text[last] == '\\';
}

bool IsExactly(const String& narrow, const wchar_t* stored, UINT codePage) {
  if (codePage == CP_ACP) codePage = ::GetACP();
  const int length = static_cast<int>(::lstrlenW(stored));
  if (length == 0) return narrow.empty();
  // UTF-8 holds every character, and takes neither flags nor a default character.
  const bool utf8 = codePage == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* defaultUsed = utf8 ? nullptr : &usedDefault;
  const int size = ::WideCharToMultiByte(codePage, flags, stored, length, nullptr, 0, nullptr, defaultUsed);
  if (size <= 0) return false;
  String exact(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(codePage, flags, stored, length, &exact[0], size, nullptr, defaultUsed);
  return !usedDefault && exact == narrow;
}

}  // namespace fw
