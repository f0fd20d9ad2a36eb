/*
 * Turns a configuration file into option fields. The constructor opens the file and read takes its
 * words two at a time, comparing each key with small tables that tie a name to a field and to a
 * way of converting the value. Fields whose key does not appear keep the defaults from the struct.
 */
#include "qel/graphics/GraphicsOptions.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/log/Diag.h"
#include "qel/foundation/FileIO.h"

namespace {
// The next whitespace-separated word; false at the end of the file. A word over the cap is
// cut there (with a diagnostic) and the rest of it skipped.
bool readWord(FILE* f, std::string& word) {
    // The first loop leaves the word's first character in c, which is why the second tests its
    // condition at the end. A word ended by the end of the file still counts.
    word.clear();
    int c;
    while ((c = std::fgetc(f)) != EOF && std::isspace(c)) {
    }
    if (c == EOF) return false;
    bool cut = false;
    do {
        if (word.size() < GraphicsOptions::MAX_WORD)
            word.push_back(static_cast<char>(c));
        else
            cut = true;
    } while ((c = std::fgetc(f)) != EOF && !std::isspace(c));
    if (cut) diagOut("Config word too long - cut to %zu characters\n", GraphicsOptions::MAX_WORD);
    return true;
}

// Stops at the first character that is not a digit: "640x" gives 640, "-5" gives 0. Once v reaches
// 100000000 further digits are dropped, so the result is at most 999999999 and fits an int.
int leadingDigits(const std::string& value) {
    long v = 0;
    for (char ch : value) {
        if (!std::isdigit(static_cast<unsigned char>(ch))) break;
        if (v < 100000000) v = v * 10 + (ch - '0');
    }
    return static_cast<int>(v);
}
}  // namespace

GraphicsOptions::GraphicsOptions(const char* configFile) {
    FILE* f = openFile(configFile, "r");
    if (!f) {
        diagOut("Failed to open config file - %s\n", configFile ? configFile : "");
        return;
    }
    diagOut("Opened config file - %s\n", configFile);
    read(f);
    std::fclose(f);
}

void GraphicsOptions::read(FILE* f) {
    std::string key, value;
    // A last key without a value is ignored. An unknown key still uses up its value, which keeps
    // later pairs in step, and a repeated key takes its last value.
    while (readWord(f, key) && readWord(f, value)) {
        struct Flag {
            const char* key;
            int* field;
        } flags[] = {{"useDirectDraw", &useDirectDraw},
                     {"useWinDirect", &useWinDirect},
                     {"useAccel", &useAccel},
                     {"useWindow", &useWindow},
                     {"useSystemBuffer", &useSystemBuffer},
                     {"waitForRetrace", &waitForRetrace}};
        struct Number {
            const char* key;
            int* field;
        } numbers[] = {{"bitsPerPixel", &bitsPerPixel}, {"xPixels", &xPixels}, {"yPixels", &yPixels}};
        struct Text {
            const char* key;
            std::string* field;
        } texts[] = {{"basePath", &basePath},
                     {"paletteFile", &paletteFile},
                     {"splashFile", &splashFile},
                     {"namedColors", &namedColors},
                     {"stringTable", &stringTable}};
        // Only the exact word "Yes" sets a flag; "yes" or "1" clears it.
        for (const Flag& fl : flags)
            if (key == fl.key) *fl.field = value == "Yes" ? 1 : 0;
        for (const Number& n : numbers)
            if (key == n.key) *n.field = leadingDigits(value);
        for (const Text& t : texts)
            if (key == t.key) *t.field = value;
    }
}
