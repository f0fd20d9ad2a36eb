/*
 * Converts between 8-bit and wide text one character for one, so lengths and positions agree on
 * both sides. Both directions use the same table for bytes 0x80 to 0x9F; elsewhere byte and
 * character have the same value.
 */
#include "platform/ui/ControlText.h"

namespace {

// Windows-1252 0x80..0x9F; the undefined five keep their own value as C1 controls.
const wchar_t kHighRow[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

}  // namespace

wchar_t controlChar(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kHighRow[byte - 0x80];
    return static_cast<wchar_t>(byte);
}

char programChar(wchar_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    // The entry's index gives the byte: 0x20AC is entry 0 and becomes 0x80. C1 characters in the
    // table return to their own byte, while 0x0080 is not there and becomes '?'.
    for (int i = 0; i < 32; ++i)
        if (kHighRow[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

std::wstring toControlText(const std::string& text) {
    std::wstring out(text.size(), L'\0');
    for (size_t i = 0; i < text.size(); ++i) out[i] = controlChar(static_cast<unsigned char>(text[i]));
    return out;
}

std::string toProgramText(const std::wstring& text) {
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) out[i] = programChar(text[i]);
    return out;
}
