// Riddles of "table\Riddles.txt" with their answers. A record is stored at its END_TEXT line
// with the last riddle number and the last answer read before it, so a record without its own
// RIDDLE# or RIDDLE_ANSWER line carries over those of the record before.
#pragma once

#include <vector>

#include "qel/foundation/QEL_String.h"

class RiddleText {
public:
    struct Record {
        QEL_String answer;
        QEL_String text;
        int number = 0;
    };

    RiddleText() = default;
    virtual ~RiddleText() = default;

    // Appends the file's riddles; a file that cannot be opened is reported to the operator.
    void load(const char* fileName);

    // The first riddle with that number (negative taken as 0); empty, with a diagnostic, when none.
    QEL_String getRiddle(int number) const;
    QEL_String getAnswer(int number) const;

    int count() const { return static_cast<int>(records_.size()); }
    void clear() { records_.clear(); }

private:
    const Record* find(int number) const;
    std::vector<Record> records_;
};
