/*
 * Collects tooltip texts by pairing a keyword line with the line after it. read() takes the file
 * piece by piece, tests each piece with matches() against the keywords in order, and on a hit
 * consumes the next piece as the tip.
 */
#include "platform/files/TooltipFile.h"

#include <cstdio>
#include <cstring>

#include "platform/files/PathLayer.h"
#include "platform/log/Diag.h"

namespace {

// One piece of a line as fgets with room for 255 characters gives it.
bool readPiece(FILE* f, std::string& out) {
    char buf[256];
    if (!std::fgets(buf, sizeof buf, f)) return false;
    out.assign(buf);
    return true;
}

std::string lessLineEnd(std::string s) {
    if (!s.empty()) s.pop_back();
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
}

// A line shorter than the compared length never matches. A length beyond the keyword's end is
// ignored.
bool matches(const std::string& line, const TooltipKeyword& k) {
    size_t n = std::strlen(k.keyword);
    if (k.length > 0 && static_cast<size_t>(k.length) < n) n = static_cast<size_t>(k.length);
    return line.compare(0, n, k.keyword, n) == 0;
}

}  // namespace

std::optional<std::vector<Tooltip>> TooltipFile::read(const std::string& name,
                                                      const std::vector<TooltipKeyword>& keywords) {
    // Under the current folder, whatever the world's base folder.
    FILE* f = std::fopen(resolvePath(name).c_str(), "r");
    if (!f) {
        diagOut("Failed to open %s\n", name.c_str());
        return std::nullopt;
    }
    std::vector<Tooltip> tips;
    std::string line;
    while (readPiece(f, line)) {
        for (const TooltipKeyword& k : keywords) {
            if (!matches(line, k)) continue;
            std::string tip;
            // The tip piece is consumed here, so it is never tested as a keyword itself.
            if (!readPiece(f, tip)) tip = line;
            tips.push_back({k.controlId, lessLineEnd(tip)});
            // The first matching keyword wins; going on would let a later one consume another
            // piece.
            break;
        }
    }
    std::fclose(f);
    return tips;
}
