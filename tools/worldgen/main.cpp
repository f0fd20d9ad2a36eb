// worldgen: writes the sample world (numeric and text tables, two linked maps, or more with
// --maps) into a folder, replacing the files it writes there. See WorldGen.h for what the world
// holds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/worldgen/WorldGen.h"

int main(int argc, char** argv) {
    const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
    int maps = 2;
    const bool withMaps = argc == 4 && std::strcmp(argv[2], "--maps") == 0;
    if (withMaps) {
        char* end = nullptr;
        maps = static_cast<int>(std::strtol(argv[3], &end, 10));
        if (!end || *end) maps = -1;
    }
    if (help || (argc != 2 && !withMaps) || argv[1][0] == '-') {
        std::fprintf(help ? stdout : stderr,
                     "usage: worldgen FOLDER [--maps N]\n"
                     "Writes the sample world (table/ and maps/) into FOLDER, creating it when needed.\n"
                     "--maps N (3..99) adds a ring of N - 2 linked wilds with monster sources to the two\n"
                     "maps, for load runs.\n");
        return help ? 0 : 2;
    }
    std::string error;
    if (!writeSampleWorld(argv[1], &error, maps)) {
        std::fprintf(stderr, "worldgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("worldgen: sample world of %d maps written to %s\n", maps, argv[1]);
    return 0;
}
