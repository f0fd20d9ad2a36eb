/*
 * Reads the monster-source table and finds the type that belongs to a key. load turns each
 * record's key into an index with keyIndex, creates the type there on first use and fills one
 * level entry of it, so several records with the same key build up a single type. Counts are
 * scaled while loading, so a later change of the multiplier leaves the stored ones alone.
 */
#include "server/world/MonsterSourceTypes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/log/Diag.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/KeywordReader.h"
#include "server/world/MonsterNames.h"

namespace {

MonsterType& emptyMonsterType() {
    static MonsterType empty;
    return empty;
}

bool inRange(int entry, int kind) {
    return entry >= 0 && entry < MonsterSourceType::ENTRIES && kind >= 0 && kind < MonsterSourceType::KINDS;
}

struct SourceRecord {
    QEL_String key;
    int level = 0;
    int entry = 0;
    QEL_String names[MonsterSourceType::KINDS];
    int counts[MonsterSourceType::KINDS] = {};
    int respawnMinutes = 0;
};

// The whole record, or false at the first field the file does not hold.
bool readRecord(FILE* f, SourceRecord& r) {
    if (!r.key.read(f) || !readFileIntChecked(f, &r.level) || !readFileIntChecked(f, &r.entry)) return false;
    for (int k = 0; k < MonsterSourceType::KINDS; k++)
        if (!r.names[k].read(f) || !readFileIntChecked(f, &r.counts[k])) return false;
    return readFileIntChecked(f, &r.respawnMinutes);
}

}  // namespace

void MonsterSourceType::setEntry(int entry, int kind, MonsterType* type, int count) {
    if (!inRange(entry, kind)) return;
    types_[entry][kind] = type;
    counts_[entry][kind] = count;
}

// Inside the range, an entry that was never set gives null with count 0, so callers must check the
// count before using the type.
MonsterType* MonsterSourceType::getEntry(int entry, int kind, int& count) const {
    if (!inRange(entry, kind)) {
        count = 0;
        return &emptyMonsterType();
    }
    count = counts_[entry][kind];
    return types_[entry][kind];
}

MonsterSourceTypes::MonsterSourceTypes(const char* fileName, int multiplier) : multiplier_(multiplier) {
    load(fileName);
}

// Base 27 with digits 1 to 26 and no zero, so keys of different length up to three letters cannot
// collide: "b" is 2, "ab" is 1 × 27 + 2 = 29, "abc" is 29 × 27 + 3 = 786.
int MonsterSourceTypes::keyIndex(const QEL_String& key, int level) {
    if (level < 0 || level > 30) return -1;
    const char* text = key.getText();
    const size_t length = std::strlen(text);
    if (length == 0) return -1;
    int index = 0;
    for (size_t i = 0; i < std::min<size_t>(length, 3); i++) {
        if (text[i] < 'a' || text[i] > 'z') return -1;
        index = index * 27 + (text[i] - 'a' + 1);
    }
    return index;
}

MonsterSourceType* MonsterSourceTypes::getType(int index) const {
    if (index < 0 || index >= static_cast<int>(types_.size())) return nullptr;
    return types_[index].get();
}

int MonsterSourceTypes::scaledCount(int count) const {
    const long long m = std::clamp(multiplier_, 100, 500);
    // Adding 50 rounds a half up: 3 at 150 percent gives (450 + 50) / 100 = 5.
    const long long scaled = (static_cast<long long>(count) * m + 50) / 100;
    return static_cast<int>(std::clamp<long long>(scaled, INT32_MIN, INT32_MAX));
}

void MonsterSourceTypes::load(const char* fileName) {
    FILE* f = openTableFile(fileName);
    if (!f) {
        diagOut("Could Not Open mon95.dat...\n");
        return;
    }
    // One more than the number of records: 10 means that 9 are read.
    int count = 0;
    if (!readFileIntChecked(f, &count) || count == 0) {
        diagOut("Mon95.Dat is Empty\n");
        std::fclose(f);
        return;
    }
    // The count may claim more records than the file holds: reading stops at the first record
    // the file does not hold whole.
    for (long long n = 1; n < count; n++) {
        SourceRecord r;
        if (!readRecord(f, r)) {
            diagOut("Error mon95.dat ends inside record %lld of %d; the records before it are kept\n", n,
                    count - 1);
            break;
        }
        // A source ignores 0 minutes, so without this it would stay silent.
        if (r.respawnMinutes == 0) r.respawnMinutes = 5;
        const int index = keyIndex(r.key, r.level);
        if (index < 0) continue;
        // Growing moves just the owning pointers, so type addresses held by sources stay valid.
        if (static_cast<int>(types_.size()) <= index) types_.resize(index + 1);
        if (!types_[index]) types_[index] = std::make_unique<MonsterSourceType>();
        MonsterSourceType& type = *types_[index];
        for (int k = 0; k < MonsterSourceType::KINDS; k++) {
            QEL_String& name = r.names[k];
            if (std::strcmp(name.getText(), "none") == 0) continue;
            std::string cut(name.getText());
            if (cut.size() > MAX_NAME) cut.resize(MAX_NAME);
            // Entries count from 1 in the file; an unknown name, or an entry outside 1..30, leaves
            // the slots as they were.
            if (MonsterType* monster = findMonsterType(cut.c_str()))
                type.setEntry(r.entry - 1, k, monster, scaledCount(r.counts[k]));
        }
        // There is one period per type, so the last record of a key decides it for all entries.
        type.setRespawnMinutes(r.respawnMinutes);
    }
    std::fclose(f);
}
