/*
 * Checks the mapping between program bytes and the wide characters a control shows. Every byte
 * must survive the round trip, so no two bytes may share a character; characters outside the
 * mapping turn into question marks.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/ControlText.h"

TEST(ControlTextTest, EveryByteComesBackUnchanged) {
    std::string all;
    // The counter is an int because an unsigned char would never reach 256.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::wstring shown = toControlText(all);
    ASSERT_EQ(shown.size(), 256u);
    EXPECT_EQ(toProgramText(shown), all);
    // Each byte shows as a character of its own.
    for (int a = 0; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b) ASSERT_NE(shown[a], shown[b]) << a << " " << b;
}

TEST(ControlTextTest, WindowsCharactersAndTheUndefinedFive) {
    // The last five rows are bytes with no Windows character; they show as the character of the
    // same number.
    struct Case {
        unsigned char byte;
        wchar_t shown;
    } cases[] = {{0x41, L'A'},   {0x80, 0x20AC}, {0x8A, 0x0160}, {0x99, 0x2122}, {0x9F, 0x0178},
                 {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}, {0x81, 0x0081}, {0x8D, 0x008D},
                 {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D}};
    for (const Case& c : cases) {
        EXPECT_EQ(controlChar(c.byte), c.shown) << int(c.byte);
        EXPECT_EQ(static_cast<unsigned char>(programChar(c.shown)), c.byte) << int(c.byte);
    }
    EXPECT_EQ(toControlText("\x80"), L"\u20AC");
}

TEST(ControlTextTest, CharactersWithoutAByteBecomeQuestionMarks) {
    // A CJK character, C1 controls that are not among the five, a character beyond the BMP.
    EXPECT_EQ(toProgramText(L"a\u4E2Db"), "a?b");
    // Byte 0x80 shows as U+20AC, so the character U+0080 itself has no byte to return to.
    EXPECT_EQ(toProgramText(std::wstring{wchar_t(0x80), wchar_t(0x9E), wchar_t(0x1F600)}), "???");
    EXPECT_EQ(toProgramText(L"\u0152uvre"), "\x8Cuvre");
}
