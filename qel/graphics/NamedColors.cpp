/*
 * Loads a text table of colours into memory and answers lookups by name. load takes the file name
 * from the current graphics system's options and hands it to loadFile, which pulls lines through
 * readLine and keeps those that parseLine accepts. The four vectors run in parallel: entry i of
 * each belongs to the same colour, so they must grow and be cleared together. lookup scans them
 * from the front.
 */
#include "qel/graphics/NamedColors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/log/Diag.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/GraphicsSystem.h"

namespace {
// One line without its end; false at the end of the file. A line over the cap is read to its
// end and reported as too long.
bool readLine(FILE* f, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        // The rest of an overlong line is still consumed, so the next call starts on a fresh line.
        // Exactly MAX_LINE characters still pass.
        if (line.size() < NamedColors::MAX_LINE)
            line.push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
    // An empty line gives true with an empty string, and a last line without a newline is still
    // delivered.
    return any;
}

// Three integers, a name and nothing after it.
bool parseLine(const std::string& line, int& r, int& g, int& b, std::string& name) {
    const char* p = line.c_str();
    int* values[3] = {&r, &g, &b};
    for (int* v : values) {
        char* end;
        long n = std::strtol(p, &end, 10);
        // strtol skips leading blanks itself and stops at the first non-digit, so "1 2 3red"
        // parses as 1, 2, 3 and the name "red".
        if (end == p) return false;
        *v = static_cast<int>(n < -2147483647L ? -2147483647L : (n > 2147483647L ? 2147483647L : n));
        p = end;
    }
    auto skipBlanks = [&] {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') ++p;
    };
    skipBlanks();
    const char* start = p;
    while (*p && !(*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f')) ++p;
    if (p == start) return false;
    name.assign(start, p);
    skipBlanks();
    return *p == '\0' && name.size() <= NamedColors::MAX_NAME;
}
}  // namespace

void NamedColors::load() {
    GraphicsSystem* gs = currentGraphicsSystem();
    const char* file = gs ? gs->getOptions().namedColors.c_str() : "";
    loadFile(file);
}

void NamedColors::loadFile(const char* fileName) {
    red_.clear(), green_.clear(), blue_.clear(), names_.clear();
    if (!fileName || !*fileName) return;
    FILE* f = openFile(fileName, "r");
    if (!f) return;
    std::string line, name;
    bool tooLong;
    while (readLine(f, line, tooLong)) {
        if (tooLong) {
            diagOut("Named colours line too long - skipped\n");
            continue;
        }
        int r, g, b;
        if (!parseLine(line, r, g, b, name)) continue;
        red_.push_back(r), green_.push_back(g), blue_.push_back(b), names_.push_back(name);
    }
    std::fclose(f);
}

void NamedColors::lookup(const char* name, int& red, int& green, int& blue) const {
    // Set first, so a null or unknown name yields black.
    red = green = blue = 0;
    if (!name) return;
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) {
            red = red_[i], green = green_[i], blue = blue_[i];
            return;
        }
}
