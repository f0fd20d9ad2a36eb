/*
 * Covers a string class from construction and editing through comparison, number parsing and word
 * splitting to its two stored forms. The plain form goes through a FILE and the compressed form
 * through an in-memory image, and both hold a four-byte size followed by the text with its
 * terminator. The damaged-record tests require a failed read to return false and leave the string
 * empty, whatever it held before.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/List.h"
#include "qel/foundation/QEL_String.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TempBase.h"

namespace {

// Returns a temporary file positioned at its start, which the caller must close. The write is
// skipped for no bytes because data() of an empty vector may be null.
FILE* fileWith(const std::vector<unsigned char>& bytes) {
    FILE* f = std::tmpfile();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// tokenize fills the list with heap-allocated strings that the caller has to delete, so each one
// is copied out and freed as it leaves the list.
std::vector<std::string> words(const char* text) {
    PtrList list;
    QEL_String(text).tokenize(list);
    std::vector<std::string> out;
    while (!list.isEmpty()) {
        auto* s = static_cast<QEL_String*>(list.removeHead());
        out.push_back(s->getText());
        delete s;
    }
    return out;
}

}  // namespace

TEST(QEL_String, ConstructionAssignmentAndSizes) {
    QEL_String empty;
    EXPECT_EQ(empty.length(), 0);
    // getSize counts the terminator and length does not, so an empty string has size 1 and "abc"
    // has size 4.
    EXPECT_EQ(empty.getSize(), 1);
    EXPECT_TRUE(empty == "");

    QEL_String s("abc");
    EXPECT_EQ(s.getSize(), 4);
    s = static_cast<const char*>(nullptr);
    EXPECT_STREQ(s.getText(), "");

    QEL_String t("keep");
    const QEL_String& alias = t;
    t = alias;
    EXPECT_STREQ(t.getText(), "keep");
    // The source points into the buffer being replaced, so the assignment must not free or
    // overwrite that buffer before it has taken the text.
    t = t.getText() + 1;  // a text inside its own buffer
    EXPECT_STREQ(t.getText(), "eep");

    EXPECT_STREQ(QEL_String(-42).getText(), "-42");
    QEL_String n;
    n = 2147483647;
    EXPECT_STREQ(n.getText(), "2147483647");

    QEL_String copy(t);
    // Appending to the copy must not show in t, so the two cannot share a buffer. The append also
    // leaves no spare room in the copy.
    copy += "x";
    EXPECT_STREQ(t.getText(), "eep");
    EXPECT_EQ(copy.getCapacity(), copy.getSize());
}

TEST(QEL_String, AppendChopAndCase) {
    QEL_String s("ab");
    s += QEL_String();
    EXPECT_STREQ(s.getText(), "ab");
    s += 'c';
    EXPECT_STREQ(s.getText(), "abc");
    EXPECT_EQ(s.getSize(), 4);
    s += QEL_String("de");
    EXPECT_STREQ(s.getText(), "abcde");

    QEL_String c("abc");
    // chop shortens the text in place: the length drops to 2 while the capacity stays at the 4
    // bytes allocated for "abc".
    c.chop();
    EXPECT_STREQ(c.getText(), "ab");
    EXPECT_EQ(c.length(), 2);
    EXPECT_EQ(c.getCapacity(), 4);
    QEL_String e;
    e.chop();
    EXPECT_EQ(e.getSize(), 1);

    // The byte 0xC4 lies outside ASCII and must pass through both case changes untouched.
    QEL_String m("MiXed 1\xC4");
    m.toLower();
    EXPECT_STREQ(m.getText(), "mixed 1\xC4");
    m.toUpper();
    EXPECT_STREQ(m.getText(), "MIXED 1\xC4");
}

TEST(QEL_String, CompareIsBytewiseUnsigned) {
    // The \x80 row tells unsigned from signed bytes: as unsigned, 128 sorts above 127, but as a
    // signed char it would be -128 and sort below.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {{"abc", "abc", 0},     {"ab", "abc", -1},  {"abc", "ab", 1},
                 {"a\x80", "a\x7f", 1}, {"Abc", "abc", -1}, {"", "", 0}};
    for (const Case& c : cases) {
        int r = QEL_String(c.a).compare(QEL_String(c.b));
        // Only the sign of compare's result is fixed, so it is reduced to -1, 0 or 1 before the
        // check.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(QEL_String(c.a) == QEL_String(c.b), c.sign == 0);
    }
}

TEST(QEL_String, ToInt) {
    // Parsing skips leading blanks, takes an optional sign and stops at the first non-digit.
    // Without digits the result is 0, and a value too large for an int stays at the maximum.
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"42abc", 42},
                 {"abc", 0},
                 {"  -17", -17},
                 {"+5", 5},
                 {"", 0},
                 {"-", 0},
                 {"2147483647", 2147483647},
                 {"-2147483648", INT32_MIN},
                 {"99999999999999", 2147483647}};
    for (const Case& c : cases) EXPECT_EQ(QEL_String(c.text).toInt(), c.value) << c.text;
}

TEST(QEL_String, Tokenize) {
    EXPECT_EQ(words("  one two   three "), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(words("single"), (std::vector<std::string>{"single"}));
    EXPECT_EQ(words("a\tb\r\nc\v\fd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(words("").empty());
    EXPECT_TRUE(words(" \t\r\n ").empty());
    // A word keeps at most 1023 characters. The other 477 are dropped and do not come back as a
    // second word.
    std::vector<std::string> longWord = words(std::string(1500, 'x').c_str());
    ASSERT_EQ(longWord.size(), 1u);
    EXPECT_EQ(longWord[0].size(), 1023u);
}

TEST(QEL_String, OverlongAssignmentIsRefused) {
    DiagCapture diag;
    QEL_String s("old");
    // The limit is 10000 bytes with the terminator, so 9999 letters are the most that fit. A
    // refused assignment empties the string and does not keep "old".
    s = std::string(10000, 'a').c_str();
    EXPECT_STREQ(s.getText(), "");
    EXPECT_FALSE(diag.err().empty());
    s = std::string(9999, 'a').c_str();
    EXPECT_EQ(s.length(), 9999);
}

TEST(QEL_String, PlainFormExactBytesAndRoundTrip) {
    FILE* f = std::tmpfile();
    ASSERT_TRUE(QEL_String("abc").write(f));
    // The plain form stores its size with the high byte first, and the 4 includes the terminator.
    EXPECT_EQ(streamBytes(f), (std::vector<unsigned char>{0, 0, 0, 4, 'a', 'b', 'c', 0}));

    QEL_String longText(std::string(9999, 'q').c_str());
    // The second record has to follow the first, wherever the check above left the position. C
    // also requires a reposition when a stream switches from reading to writing.
    std::fseek(f, 0, SEEK_END);
    ASSERT_TRUE(longText.write(f));
    std::rewind(f);
    QEL_String a, b;
    EXPECT_TRUE(a.read(f));
    EXPECT_TRUE(b.read(f));
    EXPECT_STREQ(a.getText(), "abc");
    EXPECT_TRUE(b == longText);
    std::fclose(f);
}

TEST(QEL_String, PlainFormDamagedRecords) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        long consumed;  // bytes the read takes from the file
    } cases[] = {
        {"size above the limit", {0x00, 0x00, 0x27, 0x11, 'x', 'y'}, 4},
        {"negative size", {0xFF, 0xFF, 0xFF, 0xFF, 'x'}, 4},
        {"file ends inside the text", {0, 0, 0, 5, 'a', 'b', 'c'}, 7},
        {"file ends inside the size", {0, 0}, 2},
        {"empty file", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FILE* f = fileWith(c.bytes);
        QEL_String s("previous");
        EXPECT_FALSE(s.read(f));
        EXPECT_STREQ(s.getText(), "");
        EXPECT_EQ(s.getSize(), 1);
        std::clearerr(f);
        EXPECT_EQ(std::ftell(f), c.consumed);
        std::fclose(f);
    }
}

TEST(QEL_String, PlainFormUnterminatedTextEndsAtLastByte) {
    // The last byte counted by the size becomes the terminator, so 'c' is lost, yet the size stays
    // 3.
    FILE* f = fileWith({0, 0, 0, 3, 'a', 'b', 'c'});
    QEL_String s;
    EXPECT_TRUE(s.read(f));
    EXPECT_STREQ(s.getText(), "ab");
    EXPECT_EQ(s.getSize(), 3);
    std::fclose(f);
}

TEST(QEL_String, CompressedFormExactBytesAndRoundTrip) {
    CompressedFile out(20000);
    ASSERT_TRUE(QEL_String("abc").serializeC(out));
    ASSERT_EQ(out.getCursor(), 8);
    // Here the size has its low byte first, the reverse of the plain form.
    const unsigned char expected[] = {4, 0, 0, 0, 'a', 'b', 'c', 0};
    EXPECT_EQ(0, std::memcmp(out.getImage(), expected, 8));

    QEL_String longText(std::string(9999, 'z').c_str());
    ASSERT_TRUE(longText.serializeC(out));
    out.setCursor(0);
    QEL_String a, b;
    EXPECT_TRUE(a.deserializeC(out));
    EXPECT_TRUE(b.deserializeC(out));
    EXPECT_STREQ(a.getText(), "abc");
    EXPECT_TRUE(b == longText);
}

TEST(QEL_String, CompressedFormDamagedRecords) {
    DiagCapture diag;
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"size above the limit", {0x11, 0x27, 0, 0, 'x'}},
        {"negative size", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"image ends inside the text", {5, 0, 0, 0, 'a', 'b'}},
        {"image ends inside the size", {5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The image is exactly as long as the record, so a read past the given bytes meets its
        // end.
        CompressedFile in(static_cast<int>(c.bytes.size()));
        in.cWrite(c.bytes.data(), static_cast<int>(c.bytes.size()));
        in.setCursor(0);
        QEL_String s("previous");
        EXPECT_FALSE(s.deserializeC(in));
        EXPECT_STREQ(s.getText(), "");
    }
}
