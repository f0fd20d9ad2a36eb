/*
 * Loads the console's name table from the file named in the server configuration and looks names
 * up by subtable and entry.
 */
#include "OrrinServer/ConsoleStrings.h"

#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/GraphicsOptions.h"

void ConsoleStrings::load(const char* configFile) {
    GraphicsOptions options(configFile ? configFile : SERVER_CONFIG_FILE);
    table_.loadFile(options.stringTable.empty() ? nullptr : options.stringTable.c_str());
}

std::string ConsoleStrings::name(int subtable, int entry) const {
    return table_.getString(subtable, entry).getText();
}
