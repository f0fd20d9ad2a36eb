// worldgen: writes the sample world (numeric and text tables, two linked maps) into a folder,
// replacing the files it writes there. See WorldGen.h for what the world holds.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/worldgen/WorldGen.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || argv[1][0] == '-') {
        std::fprintf(argc == 2 && std::strcmp(argv[1], "--help") == 0 ? stdout : stderr,
                     "usage: worldgen FOLDER\n"
                     "Writes the sample world (table/ and maps/) into FOLDER, creating it when needed.\n");
        return argc == 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    std::string error;
    if (!writeSampleWorld(argv[1], &error)) {
        std::fprintf(stderr, "worldgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("worldgen: sample world written to %s\n", argv[1]);
    return 0;
}
