// Small game-data files for tests that need a Character table or a skills file in a base folder.
#pragma once

#include <string>
#include <vector>

// A big-endian Character table file ("table/table_1.dat", 33 columns) whose cell (row, col)
// holds 1000 * row + col.
std::vector<unsigned char> characterTableFile(int rows);

// One attack skill record of the skills file, with the given number, name and level.
std::string skillRecordText(int number, const std::string& name, int level);
