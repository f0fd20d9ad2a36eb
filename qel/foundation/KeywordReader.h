// Line reader of the keyword text tables (skills, special quests, spell descriptions, riddles,
// NPC texts). A line is recognised by its leading keyword; a text block runs from START_TEXT to
// the next line that begins with its end keyword. Lines are read like a bounded fgets: a line
// longer than the limit comes back in pieces, the rest being the next line. Tables written on
// Windows end their lines with CR LF; the CR is dropped so that names, keys and answers read the
// same as from a file with plain line feeds.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class KeywordReader {
public:
    // Line limits of the tables, in bytes including the terminating NUL of the original buffers.
    static constexpr int RECORD_LINE_LIMIT = 10024;
    static constexpr int TEXT_LINE_LIMIT = 1024;

    // The file stays owned by the caller.
    explicit KeywordReader(FILE* file) : file_(file) {}

    // One line of at most limit - 1 bytes, its newline kept. False at the end of the file when
    // nothing was read.
    bool readLine(std::string& line, int limit = RECORD_LINE_LIMIT);

    // Appends the lines after a START_TEXT line to text up to the line that begins with
    // endKeyword: each line has its final newline replaced by a blank. False when the file ends
    // inside the block (text then holds what was read).
    bool readTextBlock(std::string& text, const char* endKeyword = "END_TEXT", int limit = TEXT_LINE_LIMIT);

private:
    FILE* file_;
};

// True when line begins with keyword (compared on the keyword's own length).
bool lineStartsWith(const std::string& line, const char* keyword);

// Reads a decimal number as "%d" would from position pos (leading white space skipped, one sign).
// False, value unchanged, when there is no number there. Values beyond int saturate.
bool readNumberAt(const std::string& line, std::size_t pos, int& value);

// The rest of the line from pos without its newline. False, value unchanged, when the line
// holds nothing at pos, not even its newline (a last line cut short by the end of the file).
bool readTextAt(const std::string& line, std::size_t pos, std::string& value);

// Opens a table file for reading through the library's path layer ("table\..." names are
// found whatever the case of their letters). Null when it cannot be opened.
FILE* openTableFile(const char* fileName);

// A message box of a table reader. The library cannot reach the server's console, so the program
// installs where such a notice goes (the server: a diagnostic line and a console notice that
// never waits); without a hook the text is printed as a diagnostic line. Null removes the hook.
using TableNoticeHook = void (*)(const char* text, const char* caption);
TableNoticeHook setTableNoticeHook(TableNoticeHook hook);
void showTableNotice(const char* text, const char* caption);
