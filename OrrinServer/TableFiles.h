// What the console's table pages share when they write the files under "table\": the file
// replaced through AtomicFile, the "Save Error" box, and the checks that keep an operator's text
// from breaking the keyword format.
#pragma once

#include <cstdio>
#include <string>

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
