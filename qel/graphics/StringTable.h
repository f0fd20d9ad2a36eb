// The numbered texts: subtables 0..count-1 of strings 0..S, read once from the string-table
// file named by the graphics option stringTable. A lookup never fails: outside the table the
// answer is the shared "nothing" string.
//
// File: a line with H (subtables 0..H); then per subtable a header line "index S" and entry
// lines whose leading number is the entry and whose text starts at the sixth character. An
// entry number outside 0..S ends the subtable; a negative header index ends the file.
#pragma once

#include <memory>
#include <vector>

#include "qel/foundation/QEL_String.h"

class StringTable {
public:
    static constexpr int MAX_SUBTABLES = 2000;
    static constexpr int MAX_ENTRIES = 5000;

    StringTable() = default;
    // Empties the table and reads the current graphics system's stringTable file.
    void load();
    // Empties the table and reads the named file (through the base-path opener).
    void loadFile(const char* fileName);
    const QEL_String& getString(int subtable, int entry) const;
    int getEntryCount(int subtable) const;
    int getCount() const { return static_cast<int>(subtables_.size()); }

    static const QEL_String& nothing();

private:
    std::vector<std::unique_ptr<std::vector<QEL_String>>> subtables_;
};
