/*
 * Feeds small texts through temporary streams to the line reader and the helpers that pick values
 * out of a line. Lines come back with their newline, with CR LF reduced to LF and long ones cut
 * into pieces; text blocks are built from such lines up to an end keyword. The value helpers take
 * a line and a position, and leave the caller's variable alone when they find nothing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qel/foundation/KeywordReader.h"
#include "tests/support/DiagCapture.h"

namespace {

// A read-only stream over the given bytes; closed with the object.
class MemFile {
public:
    explicit MemFile(const std::string& bytes) : file_(std::tmpfile()) {
        std::fwrite(bytes.data(), 1, bytes.size(), file_);
        std::rewind(file_);
    }
    ~MemFile() { std::fclose(file_); }
    FILE* get() const { return file_; }

private:
    FILE* file_;
};

std::vector<std::string> allLines(const std::string& bytes, int limit) {
    // Declared before the reader, so the stream stays open as long as the reader uses it; MemFile
    // is the one that closes it.
    MemFile f(bytes);
    KeywordReader reader(f.get());
    std::vector<std::string> lines;
    std::string line;
    while (reader.readLine(line, limit)) lines.push_back(line);
    return lines;
}

TEST(KeywordReader, LinesKeepNewlineAndLoseTheCrOfCrLf) {
    using V = std::vector<std::string>;
    // The last line has no newline in the file and gets none added.
    EXPECT_EQ(allLines("SNAME Axe\r\nLEVEL 3\nlast", 100), (V{"SNAME Axe\n", "LEVEL 3\n", "last"}));
    // A CR not followed by LF is data; a CR right at the end of the file is kept as well.
    EXPECT_EQ(allLines("a\rb\r\n\r", 100), (V{"a\rb\n", "\r"}));
    // An empty file gives no line at all, not one empty line.
    EXPECT_EQ(allLines("", 100), V{});
}

TEST(KeywordReader, LongLineComesBackInPiecesOfTheLimit) {
    using V = std::vector<std::string>;
    // Limit 5 holds 4 bytes, as a 5-byte line buffer would.
    EXPECT_EQ(allLines("abcdefghij\n", 5), (V{"abcd", "efgh", "ij\n"}));
    // The CR LF pair straddling the piece boundary still becomes one newline.
    EXPECT_EQ(allLines("abc\r\nxy\n", 4), (V{"abc", "\n", "xy\n"}));
    // With limit 4 a piece holds three bytes. The dropped CR takes up no room, so "ab" and the
    // newline still fit together.
    EXPECT_EQ(allLines("ab\r\nxy\n", 4), (V{"ab\n", "xy\n"}));
}

TEST(KeywordReader, TextBlockJoinsLinesWithBlanksUpToItsEndKeyword) {
    MemFile f("first line\r\nsecond\nEND_TEXT trailing\nNEXT\n");
    KeywordReader reader(f.get());
    std::string text;
    ASSERT_TRUE(reader.readTextBlock(text));
    // Each line's newline turns into one blank, the last line's included, hence the blank at the
    // end.
    EXPECT_EQ(text, "first line second ");
    std::string line;
    ASSERT_TRUE(reader.readLine(line));
    // The whole end line is consumed, with whatever follows the keyword, so reading goes on at the
    // line after it.
    EXPECT_EQ(line, "NEXT\n");
}

TEST(KeywordReader, TextBlockCutOffByEndOfFileFails) {
    MemFile f("only line\nSUCCESS_END_TEXT\n");
    KeywordReader reader(f.get());
    std::string text;
    // SUCCESS_END_TEXT does not begin with END_TEXT.
    EXPECT_FALSE(reader.readTextBlock(text, "END_TEXT"));
    // The result is false, but the text collected up to the end of the file stays in the string.
    EXPECT_EQ(text, "only line SUCCESS_END_TEXT ");
}

TEST(KeywordReader, TextBlockLineLongerThanItsLimitIsKeptWhole) {
    std::string longLine(2500, 'x');
    MemFile f(longLine + "\nEND_TEXT\n");
    KeywordReader reader(f.get());
    std::string text;
    ASSERT_TRUE(reader.readTextBlock(text));
    // The blank is added once per line and not once per piece; otherwise blanks would appear
    // inside the run of x.
    EXPECT_EQ(text, longLine + " ");
}

TEST(KeywordReader, NumbersReadAsScanfDecimal) {
    struct Case {
        const char* line;
        std::size_t pos;
        bool ok;
        int value;
    };
    // The position is where the keyword ends, 6 for SKILL#. Blanks and a sign may come before the
    // digits, and reading stops at the first other character. Numbers too large for an int are
    // clamped to its limits; the lowest is written as a subtraction because 2147483648 does not
    // fit an int. For "LEVEL", position 6 is already past the end of the text.
    const Case cases[] = {
        {"SKILL#12\n", 6, true, 12},
        {"SKILL#   -7x\n", 6, true, -7},
        {"SKILL#\n", 6, false, 55},
        {"SKILL#abc\n", 6, false, 55},
        {"LEVEL5\n", 6, false, 55},
        {"LEVEL", 6, false, 55},
        {"REWARD +40\n", 6, true, 40},
        {"N 99999999999\n", 1, true, 2147483647},
        {"N -99999999999\n", 1, true, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        // 55 appears in none of the lines, so finding it afterwards proves that a failed read left
        // the variable alone.
        int value = 55;
        EXPECT_EQ(readNumberAt(c.line, c.pos, value), c.ok) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
}

TEST(KeywordReader, TextValueIsRestOfLineWithoutNewline) {
    std::string value = "old";
    EXPECT_TRUE(readTextAt("MAP_NAME Dark Wood\n", 9, value));
    EXPECT_EQ(value, "Dark Wood");
    // Position 9 is just past the keyword and its blank. The newline found there makes this an
    // empty value, which counts as success.
    EXPECT_TRUE(readTextAt("MAP_NAME \n", 9, value));
    EXPECT_EQ(value, "");
    value = "old";
    // Nothing at all at the value's position (last line of a file cut short): unchanged.
    EXPECT_FALSE(readTextAt("MAP_NAME ", 9, value));
    EXPECT_FALSE(readTextAt("MAP_NAME", 9, value));
    EXPECT_EQ(value, "old");
}

TEST(KeywordReader, KeywordIsComparedOnItsOwnLength) {
    // Just the keyword's length is compared, so a longer word that begins with it matches as well,
    // but a leading blank does not.
    EXPECT_TRUE(lineStartsWith("END_TEXTS\n", "END_TEXT"));
    EXPECT_FALSE(lineStartsWith("END_TEX", "END_TEXT"));
    EXPECT_FALSE(lineStartsWith(" END_TEXT\n", "END_TEXT"));
}

void recordNotice(const char* text, const char* caption);
// The hook is a plain function given just the text and the caption, so what it saw has to be kept
// outside the test.
std::string noticeSeen;
void recordNotice(const char* text, const char* caption) {
    noticeSeen = std::string(caption) + ":" + text;
}

TEST(KeywordReader, NoticeGoesToTheInstalledHookOrToTheDiagnostics) {
    DiagCapture diag;
    showTableNotice("Failed to open x\n", "Error");
    // Without a hook the text alone is printed and the caption is dropped.
    EXPECT_EQ(diag.out(), "Failed to open x\n");
    TableNoticeHook previous = setTableNoticeHook(recordNotice);
    showTableNotice("Failed to open y\n", "Error");
    EXPECT_EQ(noticeSeen, "Error:Failed to open y\n");
    // Puts the earlier hook back, so that notices in later tests do not end up in noticeSeen.
    setTableNoticeHook(previous);
}

}  // namespace
