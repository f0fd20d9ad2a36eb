// What the console's table pages share when they write the files under "table\": the file
// replaced through AtomicFile, the "Save Error" box, and the checks that keep an operator's text
// from breaking the keyword format.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The text without its line breaks (a single-line field).
std::string singleLine(const std::string& s);
// Replaces the table file (a program name such as "table\NpcText.txt") with the contents; true
// only when the file was replaced.
bool replaceTableFile(const std::string& name, const std::string& contents);
// "Error could not Save File..." titled "Save Error".
void showSaveError();
// False, with a box, when a line of the text begins with the keyword that ends its block.
bool textFitsBlock(const std::string& text, const char* endKeyword);
// Opens the table file for reading; null, with "Failed to open %s\n", when it cannot.
FILE* openPageTable(const std::string& name);

// The numbered-text tables (NPC texts, spell descriptions): a header keyword with a number, then
// the text between START_TEXT and END_TEXT lines. Reading keeps the texts in file order (each
// line's end becomes a blank), counts the headers and stops at a header without a number; a
// text cut off by the end of the file is dropped. Limits are in bytes with the NUL.
bool readNumberedTexts(const std::string& name, const char* header, int lineLimit, int pieceLimit,
                       std::vector<std::string>& out, int& headers);
// The texts numbered from firstNumber in list order.
std::string formatNumberedTexts(const char* header, int firstNumber, const std::vector<std::string>& texts);
