/*
 * Keeps the process-wide table that turns monster names into type records. Loading reads number
 * and word pairs with stdio, normalises each word and writes it into the record at number minus
 * one, growing the table as needed. Lookups by name scan that table in order, while lookups by
 * index are bounds-checked. All functions share one static table without a lock, and loading again
 * overwrites records in place, so pointers handed out earlier stay valid until the table is
 * cleared.
 */
#include "server/world/MonsterNames.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/Diag.h"
#include "qel/foundation/KeywordReader.h"

namespace {

// One heap record per type, so that growing the table keeps the records where they are.
std::vector<std::unique_ptr<MonsterType>>& table() {
    static std::vector<std::unique_ptr<MonsterType>> records;
    return records;
}

int skipSpace(FILE* file) {
    int c;
    do {
        c = std::getc(file);
    } while (c != EOF && std::isspace(c));
    return c;
}

// "%d": false when no number starts here. Values beyond int saturate.
bool readNumber(FILE* file, int& value) {
    int c = skipSpace(file);
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = std::getc(file);
    }
    if (c == EOF || !std::isdigit(c)) return false;
    long long v = 0;
    for (; c != EOF && std::isdigit(c); c = std::getc(file)) {
        // Digits past the range are still consumed but no longer added, so v cannot overflow:
        // 99999999999 stops growing at 9999999999 and is then clamped to INT_MAX.
        if (v <= INT_MAX) v = v * 10 + (c - '0');
    }
    // The character that ended the number goes back to the stream, so a word directly behind it
    // keeps its first letter.
    if (c != EOF) std::ungetc(c, file);
    if (negative) v = -v;
    value = static_cast<int>(v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : v));
    return true;
}

// "%s", keeping at most MAX_MONSTER_NAME characters; truncated tells whether more were dropped.
bool readWord(FILE* file, std::string& word, bool& truncated) {
    word.clear();
    truncated = false;
    int c = skipSpace(file);
    for (; c != EOF && !std::isspace(c); c = std::getc(file)) {
        if (static_cast<int>(word.size()) < MAX_MONSTER_NAME) {
            word.push_back(static_cast<char>(c));
        } else {
            truncated = true;
        }
    }
    return !word.empty();
}

}  // namespace

void loadMonsterTypes(const char* fileName) {
    FILE* file = openTableFile(fileName);
    if (file == nullptr) return;
    auto& records = table();
    int number = 0;
    std::string word;
    bool truncated = false;
    // Reading ends at the first pair that does not start with a number; later lines are then not
    // read.
    while (readNumber(file, number) && readWord(file, word, truncated)) {
        if (truncated) {
            diagOut("Error monster name longer than %d characters in %s, cut to %s\n", MAX_MONSTER_NAME,
                    fileName, word.c_str());
        }
        for (char& ch : word) {
            if (ch == '_') ch = ' ';
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        }
        // Checked only after the word was read, so a skipped pair leaves the stream at the next
        // number.
        if (number < 1) continue;
        if (number > MAX_MONSTER_TYPES) {
            diagOut("Error monster number %d above %d in %s, skipped\n", number, MAX_MONSTER_TYPES, fileName);
            continue;
        }
        // Numbers may come in any order: 5 in an empty table creates records 0 to 4 and names only
        // record 4. A repeated number replaces the earlier name.
        const int index = number - 1;
        while (static_cast<int>(records.size()) <= index) records.push_back(std::make_unique<MonsterType>());
        records[index]->type = index;
        records[index]->name = QEL_String(word.c_str());
    }
    std::fclose(file);
}

// Only letter case is folded here. Loaded names hold blanks, so "Giant Rat" can match an entry
// written Giant_Rat, but "giant_rat" cannot.
MonsterType* findMonsterType(const char* name) {
    if (name == nullptr) return nullptr;
    std::string wanted(name);
    for (char& ch : wanted) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    for (auto& record : table()) {
        if (wanted == record->name.getText()) return record.get();
    }
    return nullptr;
}

int monsterTypeCount() {
    return static_cast<int>(table().size());
}

MonsterType* monsterTypeAt(int type) {
    auto& records = table();
    if (type < 0 || type >= static_cast<int>(records.size())) return nullptr;
    return records[type].get();
}

void clearMonsterTypes() {
    table().clear();
}
