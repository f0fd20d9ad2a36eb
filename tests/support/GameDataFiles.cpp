/*
 * Builds the bytes of a Character table and the text of a skill record in memory, leaving it to
 * the caller to write them to disk.
 */
#include "tests/support/GameDataFiles.h"

std::vector<unsigned char> characterTableFile(int rows) {
    std::vector<unsigned char> file;
    // Appends the most significant byte first, so 33 becomes 0 0 0 33.
    auto be = [&](unsigned v) {
        for (int k = 3; k >= 0; --k) file.push_back(static_cast<unsigned char>(v >> (8 * k)));
    };
    be(0xABCDABCD);
    be(33);
    be(static_cast<unsigned>(rows));
    // Columns stay below 1000, so no two cells share a value: row 2, column 5 holds 2005.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 33; ++c) be(static_cast<unsigned>(1000 * r + c));
    return file;
}

std::string skillRecordText(int number, const std::string& name, int level) {
    return "SKILL#" + std::to_string(number) + "\nSNAME " + name +
           "\nMAJOR_TYPE PSKILL\nMINOR_TYPE ATTACK\nSUB_TYPE TOHIT\nCLASS1 1\nLEVEL " + std::to_string(level) +
           "\nSPELL_TYPE 999\nMONSTER_TYPE 999\nWEAPON_TYPE 2\nWEAPON_CLASS 0\nSKILL_MULT 3\nSTART_TEXT\n"
           "A line.\nEND_TEXT\n";
}
