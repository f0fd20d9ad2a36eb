/*
 * Loads numbered NPC texts by scanning for TEXT# and START_TEXT lines, and finds them by a linear
 * search in load order.
 */
#include "server/world/NpcText.h"

#include <cstdio>
#include <string>

#include "platform/log/Diag.h"
#include "qel/foundation/KeywordReader.h"

void NpcText::load(const char* fileName) {
    FILE* file = openTableFile(fileName);
    if (file == nullptr) return;
    KeywordReader reader(file);
    // Kept across blocks: a text before any TEXT# line gets 0, and two blocks under one number
    // share it, of which getText finds the first.
    int number = 0;
    std::string line;
    while (reader.readLine(line, KeywordReader::TEXT_LINE_LIMIT)) {
        if (lineStartsWith(line, "TEXT#")) {
            if (!readNumberAt(line, 5, number)) break;
        } else if (lineStartsWith(line, "START_TEXT")) {
            std::string text;
            // Ends the load; the texts stored so far stay.
            if (!reader.readTextBlock(text)) break;
            Record record;
            record.text = QEL_String(text.c_str());
            record.number = number;
            records_.push_back(std::move(record));
        }
    }
    std::fclose(file);
}

QEL_String NpcText::getText(int number) const {
    if (number < 0) number = 0;
    for (const Record& r : records_) {
        if (r.number == number) return r.text;
    }
    diagOut("Error Could not find NPCTEXT [%d]\n", number);
    return QEL_String();
}
