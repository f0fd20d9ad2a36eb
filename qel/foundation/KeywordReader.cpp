/*
 * Reads keyword-driven text tables: lines come from the file, are tested for a leading keyword,
 * and numbers or text are then taken from a position in the line. Notices go to an installed hook
 * or else to the diagnostic output.
 */
#include "qel/foundation/KeywordReader.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "platform/log/Diag.h"
#include "qel/foundation/FileIO.h"

namespace {
TableNoticeHook noticeHook = nullptr;
}

bool KeywordReader::readLine(std::string& line, int limit) {
    line.clear();
    if (file_ == nullptr || limit < 2) return false;
    // As with fgets, limit leaves room for a terminator: limit 80 gives at most 79 characters, and
    // a longer line continues in the next call.
    const std::size_t room = static_cast<std::size_t>(limit - 1);
    while (line.size() < room) {
        int c = std::getc(file_);
        if (c == EOF) break;
        if (c == '\r') {
            // CR LF becomes a single newline; a CR before anything else is kept and the next
            // character is put back.
            int next = std::getc(file_);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, file_);
            }
        }
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return !line.empty();
}

bool KeywordReader::readTextBlock(std::string& text, const char* endKeyword, int limit) {
    std::string line;
    while (readLine(line, limit)) {
        if (lineStartsWith(line, endKeyword)) return true;
        // Lines are joined by spaces. If the file ends before the keyword, the text gathered so
        // far stays in text.
        if (line.back() == '\n') line.back() = ' ';
        text += line;
    }
    return false;
}

bool lineStartsWith(const std::string& line, const char* keyword) {
    return line.compare(0, std::strlen(keyword), keyword) == 0;
}

bool readNumberAt(const std::string& line, std::size_t pos, int& value) {
    std::size_t i = pos;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    if (i >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i]))) return false;
    long long v = 0;
    for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i) {
        // Digits stop counting once v exceeds INT_MAX, so v cannot overflow; "99999999999" ends up
        // as 2147483647.
        if (v <= INT_MAX) v = v * 10 + (line[i] - '0');
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    value = static_cast<int>(v);
    return true;
}

bool readTextAt(const std::string& line, std::size_t pos, std::string& value) {
    // A keyword with nothing after it, not even a newline, gives false and leaves value alone.
    if (pos >= line.size()) return false;
    value.assign(line, pos, std::string::npos);
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return true;
}

FILE* openTableFile(const char* fileName) {
    return openFile(fileName, "r");
}

TableNoticeHook setTableNoticeHook(TableNoticeHook hook) {
    TableNoticeHook previous = noticeHook;
    noticeHook = hook;
    return previous;
}

void showTableNotice(const char* text, const char* caption) {
    if (noticeHook != nullptr) {
        noticeHook(text, caption);
    } else {
        diagOut("%s", text);
    }
}
