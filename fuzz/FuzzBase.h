// For fuzz harnesses that read files: one temporary base folder for the whole run, with its
// "table" folder, and a live server whose base it is.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "server/world/GameServer.h"
#include "server/world/ServerSettings.h"

inline const std::string& fuzzBase() {
    static const std::string base = [] {
        char tmpl[] = "/tmp/orrin-fuzz-XXXXXX";
        std::string b = mkdtemp(tmpl) ? tmpl : "/tmp";
        mkdir((b + "/table").c_str(), 0755);
        return b;
    }();
    return base;
}

inline GameServer& fuzzServer() {
    static GameServer* server = [] {
        ServerSettings s;
        s.baseDir = fuzzBase();
        return new GameServer(s);
    }();
    return *server;
}

// Replaces the file under the base folder with the bytes.
inline void writeFuzzFile(const std::string& relative, const unsigned char* data, size_t size) {
    if (FILE* f = std::fopen((fuzzBase() + "/" + relative).c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}
