// Spell descriptions of "table\SpellDsc.txt". The description of spell n is the first text line
// of the (n + 1)-th DESCRIPTION# record, whatever number that line carries. Clients ask for
// descriptions on the world thread, so the file is read once (at world start) and every request
// is answered from memory with the answer a scan of the file would give.
#pragma once

#include <string>
#include <vector>

#include "qel/foundation/QEL_String.h"

class SpellDSC {
public:
    static constexpr int LINE_LIMIT = 256;

    SpellDSC() = default;
    virtual ~SpellDSC() = default;

    // Reads the file, replacing what was loaded before. False when it cannot be opened: every
    // request then tells the operator and gets the empty text.
    bool load(const char* fileName = "table\\SpellDsc.txt");

    // "No Description Available." beyond the last record; a negative number is taken as 0.
    QEL_String getDescription(int spellNumber) const;

private:
    bool loaded_ = false;
    // Answer of each record, by the number of DESCRIPTION# lines before it.
    std::vector<std::string> answers_;
};
