// The console's string table: the names the Skills and Tables pages show (classes, monsters,
// spells, items, weapons, elements and the tables' column titles). It is read from the file that
// the server configuration file's "stringTable" key names, without a graphics system; a missing
// key or file leaves an empty table, whose every name is "nothing".
#pragma once

#include <string>

#include "qel/graphics/StringTable.h"

class ConsoleStrings {
public:
    // Empties the table and reads it again (configFile through the base-path opener; null: the
    // server's "support\orrserver.cfg").
    void load(const char* configFile = nullptr);

    std::string name(int subtable, int entry) const;
    int entryCount(int subtable) const { return table_.getEntryCount(subtable); }
    const StringTable& table() const { return table_; }

private:
    StringTable table_;
};
