// The library's counted string: an owned NUL-terminated buffer with its size (length + 1).
// Two stored forms, both "int32 size, then size bytes ending in NUL": in plain files the size is
// big-endian (FileIO.h), in compressed files it is native little-endian (CompressedFile.h).
// Stored sizes are limited to MAX_SIZE bytes including the NUL.
#pragma once

#include <cstdio>

class CompressedFile;
class PtrList;

class QEL_String {
public:
    static constexpr int MAX_SIZE = 10000;

    QEL_String();
    QEL_String(const char* text);  // implicit: texts are passed where strings are expected
    QEL_String(const QEL_String& other);
    explicit QEL_String(int value);
    ~QEL_String();

    QEL_String& operator=(const QEL_String& other);
    // A null text gives the empty string; a text over MAX_SIZE - 1 characters is refused with a
    // diagnostic and leaves the empty string.
    QEL_String& operator=(const char* text);
    QEL_String& operator=(int value);

    QEL_String& operator+=(const QEL_String& other);
    QEL_String& operator+=(const char* text);
    QEL_String& operator+=(char c);

    const char* getText() const { return text_; }
    int length() const { return size_ - 1; }
    int getSize() const { return size_; }
    int getCapacity() const { return capacity_; }

    // Byte-wise, bytes taken as unsigned; a prefix is smaller. 0 when equal.
    int compare(const QEL_String& other) const;
    bool equals(const QEL_String& other) const { return compare(other) == 0; }
    // Equal once both are upper-cased (ASCII letters only), as names of maps and regions are.
    bool equalsIgnoringCase(const QEL_String& other) const;
    bool operator==(const QEL_String& other) const { return equals(other); }
    bool operator==(const char* text) const;
    bool operator!=(const QEL_String& other) const { return !equals(other); }
    bool operator!=(const char* text) const { return !(*this == text); }

    // Base 10: leading white space and one sign allowed, stops at the first non-digit, 0 when
    // there is no digit.
    int toInt() const;

    // Removes the last character (the buffer is kept).
    void chop();
    void toLower();
    void toUpper();
    // Appends each white-space separated word as a new heap QEL_String at the tail of the list;
    // the caller owns them. Words longer than 1023 characters are cut to 1023.
    void tokenize(PtrList& target) const;

    // Plain-file form. write returns true when every byte was written. read leaves the empty
    // string on a size outside 0..MAX_SIZE or a short read and then returns false.
    bool write(FILE* f) const;
    bool read(FILE* f);

    // Compressed-file form; same rules.
    bool serializeC(CompressedFile& file) const;
    bool deserializeC(CompressedFile& file);

private:
    void assign(const char* text, int size);
    void setEmpty();
    // Takes a stored text of a size already read: checks the size, then lets readBytes fill a
    // new buffer; the string stays empty on a bad size or a short read.
    template <class ReadBytes>
    bool adoptStored(int size, ReadBytes readBytes);

    char* text_;
    int size_;
    int capacity_;
};
