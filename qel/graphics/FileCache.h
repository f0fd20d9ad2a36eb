// Up to a fixed number of open read-only files kept by name (compared exactly), most recently
// used first; the least recently used one is closed when a new file needs a place. Readers seek
// before they read: two readers of one file share its position. Callers never close a file the
// cache gave them except through close.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class FileCache {
public:
    explicit FileCache(int capacity);
    ~FileCache() { closeAll(); }
    FileCache(const FileCache&) = delete;
    FileCache& operator=(const FileCache&) = delete;

    // The cached file of that name (moved to the front), else the file opened "rb" relative to
    // the current folder and cached; null when it does not open (nothing is cached then).
    FILE* open(const char* name);
    // Closes a cached file and frees its slot; other files are ignored.
    void close(FILE* file);
    void closeAll();

    int capacity() const { return static_cast<int>(files_.size()); }
    // Slot contents, for diagnostics and tests: null / empty for a free slot.
    FILE* fileAt(int slot) const { return files_[static_cast<size_t>(slot)]; }
    const std::string& nameAt(int slot) const { return names_[static_cast<size_t>(slot)]; }

private:
    void moveToFront(int slot);

    std::vector<FILE*> files_;
    std::vector<std::string> names_;
};
