/*
 * Reads numbered riddles and their answers from a keyword text file and hands them out by number.
 * load appends to records_ in file order, so a second load adds to the first until clear is
 * called; getRiddle and getAnswer both look the number up through find.
 */
#include "server/world/RiddleText.h"

#include <cstdio>
#include <string>

#include "platform/log/Diag.h"
#include "qel/foundation/KeywordReader.h"
#include "server/world/ServerGuiBridge.h"

void RiddleText::load(const char* fileName) {
    FILE* file = openTableFile(fileName);
    if (file == nullptr) {
        std::string text = std::string("Failed to open ") + fileName + "\n";
        notifyOperator(text.c_str(), "Error");
        return;
    }
    KeywordReader reader(file);
    int number = 0;
    std::string answer;
    std::string line;
    while (reader.readLine(line, KeywordReader::TEXT_LINE_LIMIT)) {
        if (lineStartsWith(line, "RIDDLE#")) {
            // A number that cannot be read ends the loading, as does a failed text block below.
            // Records stored before it stay, and the file is still closed.
            if (!readNumberAt(line, 7, number)) break;
        } else if (lineStartsWith(line, "RIDDLE_ANSWER ")) {
            readTextAt(line, 14, answer);
        } else if (lineStartsWith(line, "START_TEXT")) {
            std::string text;
            if (!reader.readTextBlock(text)) break;
            Record record;
            record.answer = QEL_String(answer.c_str());
            record.text = QEL_String(text.c_str());
            record.number = number;
            records_.push_back(std::move(record));
        }
    }
    std::fclose(file);
}

// The first match wins, so a later duplicate is not returned. The pointer leads into records_ and
// is valid only until load or clear changes the vector.
const RiddleText::Record* RiddleText::find(int number) const {
    for (const Record& r : records_) {
        if (r.number == number) return &r;
    }
    return nullptr;
}

QEL_String RiddleText::getRiddle(int number) const {
    if (number < 0) number = 0;
    const Record* r = find(number);
    if (r == nullptr) {
        diagOut("Error Could not find RiddleText [%d]\n", number);
        return QEL_String();
    }
    return r->text;
}

QEL_String RiddleText::getAnswer(int number) const {
    if (number < 0) number = 0;
    const Record* r = find(number);
    if (r == nullptr) {
        diagOut("Error Could not find RiddleAnwser [%d]\n", number);
        return QEL_String();
    }
    return r->answer;
}
