/*
 * Implements an owning string whose size_ counts the terminator, so an empty string has size 1 and
 * the text length is size_ - 1. Appending and assigning text build a new buffer of the exact size
 * and free the old one last. The stored form is the size followed by that many bytes, in a plain
 * or a compressed file, and both readers empty the string before handing over to adoptStored.
 */
#include "qel/foundation/QEL_String.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "platform/log/Diag.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/List.h"

namespace {

// size includes the terminator and must be at least 1. Only size - 1 bytes are read from the
// source.
char* copyOf(const char* text, int size) {
    char* buf = new char[size];
    std::memcpy(buf, text, size - 1);
    buf[size - 1] = '\0';
    return buf;
}

// A fixed set, independent of the locale and usable with negative char values, which std::isspace
// does not accept.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

QEL_String::QEL_String() : text_(new char[1]{'\0'}), size_(1), capacity_(1) {}

// Delegating first gives text_ a real buffer, which assign then frees; a null text leaves the
// empty string.
QEL_String::QEL_String(const char* text) : QEL_String() {
    if (text) assign(text, static_cast<int>(std::strlen(text)) + 1);
}

QEL_String::QEL_String(const QEL_String& other)
    : text_(copyOf(other.text_, other.size_)), size_(other.size_), capacity_(other.size_) {}

QEL_String::QEL_String(int value) : QEL_String() {
    *this = value;
}

QEL_String::~QEL_String() {
    delete[] text_;
}

void QEL_String::assign(const char* text, int size) {
    char* buf = copyOf(text, size);
    delete[] text_;
    text_ = buf;
    size_ = capacity_ = size;
}

void QEL_String::setEmpty() {
    // Capacity is checked too: a string chopped down to nothing still holds its larger buffer,
    // which assign replaces with a single byte.
    if (size_ == 1 && capacity_ == 1) {
        text_[0] = '\0';
        return;
    }
    assign("", 1);
}

QEL_String& QEL_String::operator=(const QEL_String& other) {
    if (this != &other) assign(other.text_, other.size_);
    return *this;
}

QEL_String& QEL_String::operator=(const char* text) {
    if (!text) {
        setEmpty();
        return *this;
    }
    // The length is checked as size_t before it is narrowed to int. A refused text leaves the
    // string empty, not with its former value.
    size_t len = std::strlen(text);
    if (len + 1 > static_cast<size_t>(MAX_SIZE)) {
        diagErr("QEL_String: text of %zu characters refused (limit %d)\n", len, MAX_SIZE - 1);
        setEmpty();
        return *this;
    }
    // The text may point into our own buffer; assign copies before freeing.
    assign(text, static_cast<int>(len) + 1);
    return *this;
}

QEL_String& QEL_String::operator=(int value) {
    // The longest 32-bit value, -2147483648, takes 11 characters and a terminator.
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "%d", value);
    assign(buf, n + 1);
    return *this;
}

QEL_String& QEL_String::operator+=(const QEL_String& other) {
    // Appending "cde" (size 4) to "ab" (size 3) gives addLen 3 and newSize 6. Appending a string
    // to itself works because the old buffer is freed only after both copies.
    int addLen = other.size_ - 1;
    int newSize = size_ + addLen;
    char* buf = new char[newSize];
    std::memcpy(buf, text_, size_ - 1);
    std::memcpy(buf + size_ - 1, other.text_, addLen);
    buf[newSize - 1] = '\0';
    delete[] text_;
    text_ = buf;
    size_ = capacity_ = newSize;
    return *this;
}

QEL_String& QEL_String::operator+=(const char* text) {
    if (!text) return *this;
    QEL_String other(text);
    return *this += other;
}

QEL_String& QEL_String::operator+=(char c) {
    int newSize = size_ + 1;
    char* buf = new char[newSize];
    std::memcpy(buf, text_, size_ - 1);
    buf[size_ - 1] = c;
    buf[newSize - 1] = '\0';
    delete[] text_;
    text_ = buf;
    size_ = capacity_ = newSize;
    return *this;
}

// Bytes compare as unsigned, so those above 127 sort after ASCII. Callers should rely on the sign
// of the result, not its size.
int QEL_String::compare(const QEL_String& other) const {
    const auto* a = reinterpret_cast<const unsigned char*>(text_);
    const auto* b = reinterpret_cast<const unsigned char*>(other.text_);
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<int>(*a) - static_cast<int>(*b);
}

bool QEL_String::operator==(const char* text) const {
    return std::strcmp(text_, text ? text : "") == 0;
}

int QEL_String::toInt() const {
    const char* p = text_;
    while (isSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    // Accumulate negatively so that INT_MIN reads; clamp instead of overflowing.
    long long v = 0;
    // The magnitude is capped at INT_MAX + 1, so "2147483648" gives INT_MAX and "-2147483648"
    // gives INT_MIN. Reading stops at the first non-digit: "12ab" is 12, and text without leading
    // digits is 0.
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return static_cast<int>(-v);
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

void QEL_String::chop() {
    if (size_ <= 1) return;
    // "abc" has size 4, so index 2 becomes the new terminator. The buffer and capacity_ stay as
    // they are.
    text_[size_ - 2] = '\0';
    --size_;
}

void QEL_String::toLower() {
    for (int i = 0; i < size_ - 1; ++i) {
        if (text_[i] >= 'A' && text_[i] <= 'Z') text_[i] = static_cast<char>(text_[i] - 'A' + 'a');
    }
}

// Folds copies, leaving both operands unchanged; only the letters a to z are folded.
bool QEL_String::equalsIgnoringCase(const QEL_String& other) const {
    QEL_String a(*this), b(other);
    a.toUpper();
    b.toUpper();
    return a == b;
}

void QEL_String::toUpper() {
    for (int i = 0; i < size_ - 1; ++i) {
        if (text_[i] >= 'a' && text_[i] <= 'z') text_[i] = static_cast<char>(text_[i] - 'a' + 'A');
    }
}

// Appends one new heap string per word after whatever target already holds; blank text adds none.
void QEL_String::tokenize(PtrList& target) const {
    constexpr int WORD_MAX = 1023;
    char word[WORD_MAX + 1];
    const char* p = text_;
    while (*p) {
        while (isSpace(*p)) ++p;
        if (!*p) break;
        int n = 0;
        while (*p && !isSpace(*p)) {
            // Characters beyond the limit are skipped but still consumed, so an overlong word
            // yields one shortened token, not several.
            if (n < WORD_MAX) word[n++] = *p;
            ++p;
        }
        word[n] = '\0';
        target.addTail(new QEL_String(word));
    }
}

bool QEL_String::write(FILE* f) const {
    // The terminator is stored as well: "abc" is written as the size 4 and then four bytes.
    if (writeFileInt(size_, f) != 1) return false;
    if (size_ > 0 && std::fwrite(text_, 1, size_, f) != static_cast<size_t>(size_)) return false;
    return true;
}

template <class ReadBytes>
bool QEL_String::adoptStored(int size, ReadBytes readBytes) {
    // The size comes from the file, so its range is checked before it drives an allocation.
    if (size < 0 || size > MAX_SIZE) return false;
    // No bytes follow a size of 0, and the caller has already made the string empty.
    if (size == 0) return true;
    char* buf = new char[size];
    // Bytes go into a separate buffer, so a short read frees it and leaves text_ untouched.
    if (!readBytes(buf, size)) {
        delete[] buf;
        return false;
    }
    // Whatever the last stored byte holds, the text ends there.
    buf[size - 1] = '\0';
    delete[] text_;
    text_ = buf;
    size_ = capacity_ = size;
    return true;
}

bool QEL_String::read(FILE* f) {
    setEmpty();
    int size = 0;
    if (!readFileIntChecked(f, &size)) return false;
    return adoptStored(size,
                       [f](char* buf, int n) { return std::fread(buf, 1, n, f) == static_cast<size_t>(n); });
}

// Uses the same layout as write, with the size first, so deserializeC knows how much to read.
bool QEL_String::serializeC(CompressedFile& file) const {
    if (!file.cWriteInt(size_)) return false;
    return size_ <= 0 || file.cWrite(text_, size_);
}

bool QEL_String::deserializeC(CompressedFile& file) {
    setEmpty();
    int size = 0;
    if (!file.cReadInt(size)) return false;
    return adoptStored(size, [&file](char* buf, int n) { return file.cRead(buf, n); });
}
