// A temporary base folder for tests: made under /tmp, removed with everything in it on
// destruction. While it lives it is the path helpers' base folder (getBasePath), so files are
// found by the names the program uses ("table\skills.txt"). The previous provider comes back
// when it goes. One TempBase at a time should be alive per process.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "qel/foundation/FileIO.h"

class TempBase {
public:
    TempBase();
    ~TempBase();
    TempBase(const TempBase&) = delete;
    TempBase& operator=(const TempBase&) = delete;

    // The folder, without a trailing '/'.
    const std::string& path() const { return root_; }
    // root + "/" + relative ('\\' in relative becomes '/', no case-blind lookup).
    std::string pathOf(const std::string& relative) const;

    // Writes a file by relative path ('/' or '\\'), creating its folders. False on failure.
    bool writeFile(const std::string& relative, const std::string& contents) const;
    bool writeFile(const std::string& relative, const void* data, size_t len) const;
    bool makeFolder(const std::string& relative) const;
    // The file's bytes; empty when it cannot be read.
    std::vector<unsigned char> readFile(const std::string& relative) const;
    std::string readText(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // Names in a folder of the base (relative; "" = the base itself), sorted.
    std::vector<std::string> list(const std::string& relative = "") const;

private:
    std::string root_;
    BasePathProvider previous_ = nullptr;
};

// Every byte of an open stdio file, from its start (the stream is rewound).
std::vector<unsigned char> streamBytes(FILE* f);
