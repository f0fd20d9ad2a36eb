// Texts that NPCs speak, from "table\NpcText.txt". A record is stored at its END_TEXT line with
// the last text number read before it.
#pragma once

#include <vector>

#include "qel/foundation/QEL_String.h"

class NpcText {
public:
    struct Record {
        QEL_String text;
        int number = 0;
    };

    NpcText() = default;
    virtual ~NpcText() = default;

    // Appends the file's texts; a file that cannot be opened is skipped without a word.
    void load(const char* fileName);

    // The first text with that number (negative taken as 0); empty, with a diagnostic, when none.
    QEL_String getText(int number) const;

    int count() const { return static_cast<int>(records_.size()); }
    void clear() { records_.clear(); }

private:
    std::vector<Record> records_;
};
