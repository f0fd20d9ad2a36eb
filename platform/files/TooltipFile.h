// A window's tooltip texts, read from its file under "tooltips\": a line that begins with one of
// the window's keywords (compared over the keyword's own length, or the shorter length a keyword
// names, case-sensitive, in the window's order) is followed by the line that holds the tip of that
// keyword's control. Every other line is skipped. Lines are read in pieces of at most 255
// characters, so a longer line gives its first 254 characters as a tip and the rest is read as a
// line of its own.
//
// The tip is the following line less its last character (its line end; a CR before it goes
// too, as a text-mode read would drop it). A keyword on the last line gives itself, less its last
// character, as the tip.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct TooltipKeyword {
    const char* keyword;
    int controlId;
    // Characters compared; 0 compares the whole keyword.
    int length = 0;
};

struct Tooltip {
    int controlId;
    std::string text;
};

class TooltipFile {
public:
    // The tips in file order, or none when the file cannot be opened ("Failed to open %s\n" on
    // standard output). The name is the program's own (backslashes, case-blind), under the
    // current folder.
    static std::optional<std::vector<Tooltip>> read(const std::string& name,
                                                    const std::vector<TooltipKeyword>& keywords);
};
