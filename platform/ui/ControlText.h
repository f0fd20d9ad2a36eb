// The text of the desktop's controls. Files, messages and skill keys stay in the programs' own
// 8-bit text (Windows-1252); the controls hold Unicode. Every byte crosses as its Windows-1252
// character, and the five bytes that code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// as the C1 control characters of the same value, so that all 256 bytes come back unchanged. A
// character typed or pasted into a control that has no Windows-1252 byte becomes "?".
#pragma once

#include <string>

// The character a byte shows as.
wchar_t controlChar(unsigned char byte);
// The byte a character is stored as; '?' when it has none.
char programChar(wchar_t c);

std::wstring toControlText(const std::string& text);
std::string toProgramText(const std::wstring& text);
