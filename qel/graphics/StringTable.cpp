/*
 * Parses the numbered text file into a vector of subtables and answers lookups from it. Each load
 * empties the table first, and a bad header stops the reading but keeps the subtables stored so
 * far. A subtable the file did not give stays a null pointer, so the lookups test both the index
 * and the pointer. References to entries point into the table and end with the next load.
 */
#include "qel/graphics/StringTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/log/Diag.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/GraphicsSystem.h"

namespace {
constexpr int PIECE = 499;  // lines are read in pieces of at most 498 characters

bool readPiece(FILE* f, char* buf) {
    return std::fgets(buf, PIECE, f) != nullptr;
}

int leadingInt(const char* s) {
    long v = std::strtol(s, nullptr, 10);
    return static_cast<int>(v < -2147483647L ? -2147483647L : (v > 2147483647L ? 2147483647L : v));
}
}  // namespace

const QEL_String& StringTable::nothing() {
    static const QEL_String text("nothing");
    return text;
}

void StringTable::load() {
    GraphicsSystem* gs = currentGraphicsSystem();
    const char* name = gs ? gs->getStringTableName() : nullptr;
    if (!name) {
        subtables_.clear();
        diagOut("No string table...\n");
        return;
    }
    loadFile(name);
}

void StringTable::loadFile(const char* fileName) {
    subtables_.clear();
    FILE* f = fileName ? openFile(fileName, "r") : nullptr;
    if (!f) {
        diagOut("Cannot open string table - file = %s\n", fileName ? fileName : "");
        return;
    }
    char line[PIECE];
    if (!readPiece(f, line)) {
        std::fclose(f);
        return;
    }
    // The line holds the highest index, not the number of subtables: 9 makes 10 subtables, and -1
    // makes an empty table.
    long count = static_cast<long>(leadingInt(line)) + 1;
    if (count < 0 || count > MAX_SUBTABLES) {
        diagOut("Number of subtables out of range!  num_subtables = %ld\n", count);
        std::fclose(f);
        return;
    }
    subtables_.resize(static_cast<size_t>(count));
    while (readPiece(f, line)) {
        int index = 0, size = 0;
        char* end;
        // strtol leaves end just after the index, so the size is read from the rest of the same
        // line. A line without a size gives 0 and is refused below.
        index = static_cast<int>(std::strtol(line, &end, 10));
        size = leadingInt(end);
        if (index < 0) break;
        if (index >= count) {
            diagOut("Subtable index out of range!\n");
            break;
        }
        if (size <= 0 || size > MAX_ENTRIES) {
            diagOut("Number of subtable entries out of range! (siz = %d)\n", size);
            break;
        }
        // One slot more than the size, since entry numbers run from 0 to size inclusive.
        auto entries = std::make_unique<std::vector<QEL_String>>(static_cast<size_t>(size) + 1);
        while (readPiece(f, line)) {
            int n = leadingInt(line);
            // The line that ends the subtable is used up here; the next line read is taken as a
            // header.
            if (n < 0 || n > size) break;
            size_t len = std::strlen(line);
            if (len < 6) {
                (*entries)[static_cast<size_t>(n)] = "";
            } else {
                // In a line of three spaces, "7 Hello" and a line end, 11 characters in all, index
                // 10 is cleared and index 5 starts the text Hello.
                line[len - 1] = '\0';  // the line end, or the last character of a last line without one
                (*entries)[static_cast<size_t>(n)] = line + 5;
            }
        }
        subtables_[static_cast<size_t>(index)] = std::move(entries);
    }
    std::fclose(f);
}

const QEL_String& StringTable::getString(int subtable, int entry) const {
    if (subtable < 0 || subtable >= getCount() || !subtables_[static_cast<size_t>(subtable)])
        return nothing();
    const auto& entries = *subtables_[static_cast<size_t>(subtable)];
    if (entry < 0 || entry >= static_cast<int>(entries.size())) return nothing();
    return entries[static_cast<size_t>(entry)];
}

int StringTable::getEntryCount(int subtable) const {
    if (subtable < 0 || subtable >= getCount() || !subtables_[static_cast<size_t>(subtable)]) return 0;
    return static_cast<int>(subtables_[static_cast<size_t>(subtable)]->size());
}
