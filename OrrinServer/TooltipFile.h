// A page's tooltip texts, read from its file under "tooltips\": a line that begins with one of
// the page's keywords (compared over the keyword's own length, case-sensitive, in the page's
// order) is followed by the line that holds the tip of that keyword's control. Every other line
// is skipped. Lines are read in pieces of at most 255 characters.
//
// The tip is the following line less its last character (its line end; a CR before it goes
// too). A keyword on the last line gives itself, less its last character, as the tip.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct TooltipKeyword {
    const char* keyword;
    int controlId;
};

struct Tooltip {
    int controlId;
    std::string text;
};

class TooltipFile {
public:
    // The tips in file order, or none when the file cannot be opened ("Failed to open %s\n" on
    // standard output).
    static std::optional<std::vector<Tooltip>> read(const std::string& name,
                                                    const std::vector<TooltipKeyword>& keywords);
};

// The Server page's keywords.
const std::vector<TooltipKeyword>& serverTooltipKeywords();
const std::vector<TooltipKeyword>& optionsTooltipKeywords();
