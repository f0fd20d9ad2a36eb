#include "server/world/SpellDSC.h"

#include <cstdio>

#include "qel/foundation/KeywordReader.h"
#include "server/world/ServerGuiBridge.h"

namespace {
const char* const NO_DESCRIPTION = "No Description Available.";
}

bool SpellDSC::load(const char* fileName) {
    answers_.clear();
    loaded_ = false;
    FILE* file = openTableFile(fileName);
    if (file == nullptr) return false;
    std::vector<std::string> lines;
    {
        KeywordReader reader(file);
        std::string line;
        while (reader.readLine(line, LINE_LIMIT)) lines.push_back(line);
    }
    std::fclose(file);

    // A scan for spell n counts DESCRIPTION# lines until the n-th, then takes the line after the
    // next START_TEXT; a block that ends at once empties the result and the scan goes on. From
    // the n-th DESCRIPTION# line on the scan no longer depends on n, so the answers of every
    // starting line are worked out backwards in one pass: fresh[i] is the answer of a scan that
    // reaches line i with its result untouched, emptied[i] one whose result was emptied.
    const std::size_t count = lines.size();
    std::vector<const std::string*> fresh(count + 2), emptied(count + 2);
    static const std::string noDescription(NO_DESCRIPTION);
    static const std::string empty;
    fresh[count] = fresh[count + 1] = &noDescription;
    emptied[count] = emptied[count + 1] = &empty;
    std::vector<std::string> firstLines(count);
    for (std::size_t i = count; i-- > 0;) {
        if (!lineStartsWith(lines[i], "START_TEXT")) {
            fresh[i] = fresh[i + 1];
            emptied[i] = emptied[i + 1];
        } else if (i + 1 == count) {
            fresh[i] = emptied[i] = &empty;
        } else if (lineStartsWith(lines[i + 1], "END_TEXT")) {
            fresh[i] = emptied[i] = emptied[i + 2];
        } else {
            std::string& text = firstLines[i];
            text = lines[i + 1];
            if (text.back() == '\n') text.back() = ' ';
            fresh[i] = emptied[i] = &text;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (lineStartsWith(lines[i], "DESCRIPTION#")) answers_.push_back(*fresh[i + 1]);
    }
    loaded_ = true;
    return true;
}

QEL_String SpellDSC::getDescription(int spellNumber) const {
    if (!loaded_) {
        notifyOperator("Failed to open SpellDsc.txt\n", "Error");
        return QEL_String();
    }
    if (spellNumber < 0) spellNumber = 0;
    if (static_cast<std::size_t>(spellNumber) >= answers_.size()) return QEL_String(NO_DESCRIPTION);
    return QEL_String(answers_[spellNumber].c_str());
}
