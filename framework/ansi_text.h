// 8-bit text in a code page, read a character at a time: in a double-byte
// code page (932 and the other East Asian ones) a character's second byte may
// be any byte from 0x40 up, the backslash's 0x5C among them ("表" is 0x95
// 0x5C in code page 932), so a path's last byte alone does not tell its last
// character.
#pragma once

#include <windows.h>
#include "framework/text.h"

namespace fw {

// Where the last character of `text` begins; text.size() for an empty text.
// CP_ACP stands for the system's code page.
size_t LastCharacterStart(const String& text, UINT codePage = CP_ACP);

// Whether the last character of `text` is a backslash.
bool EndsWithBackslash(const String& text, UINT codePage = CP_ACP);

// Whether `narrow`, the 8-bit form Windows gave of the zero-terminated text
// stored as `stored`, is exactly that text: false where the code page cannot
// hold a character of it and the conversion put a look-alike (Ω as O) or the
// default character in its place.
bool IsExactly(const String& narrow, const wchar_t* stored, UINT codePage = CP_ACP);

}  // namespace fw
