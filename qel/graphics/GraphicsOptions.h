// The graphics options, read from the configuration file: whitespace-separated key and value
// words in pairs (see GraphicsOptions.cpp for the keys). The client reads
// "support\orrindel.cfg", the server program "support\orrserver.cfg". Only the base path, the
// palette file, the use-window flag, the named-colours file and the string-table file are used;
// the other options are kept as read.
#pragma once

#include <cstdio>
#include <string>

struct GraphicsOptions {
    static constexpr size_t MAX_WORD = 4096;

    int bitsPerPixel = 8;
    int useAccel = 1;
    int useDirectDraw = 1;
    int useWinDirect = 0;
    int useSystemBuffer = 1;
    int waitForRetrace = 0;
    int useWindow = 1;
    int xPixels = 640;
    int yPixels = 480;
    // Empty means not given.
    std::string basePath;
    std::string paletteFile;
    std::string splashFile;
    std::string namedColors;
    std::string stringTable;

    GraphicsOptions() = default;
    // Opens the file through the base-path opener and reads it ("Opened config file - %s\n" or
    // "Failed to open config file - %s\n").
    explicit GraphicsOptions(const char* configFile);
    // Reads key and value pairs from an open stream until a pair cannot be read.
    void read(FILE* f);
};
