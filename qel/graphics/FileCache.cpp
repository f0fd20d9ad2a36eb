/*
 * Holds open file handles and their names in two parallel arrays whose order is the order of use.
 * A hit or a newly opened file is rotated to index 0, while close leaves a hole where the file
 * was.
 */
#include "qel/graphics/FileCache.h"

#include <algorithm>

// At least one slot is made even for a capacity of 0 or less, because open relies on
// files_.back().
FileCache::FileCache(int capacity)
    : files_(static_cast<size_t>(std::max(capacity, 1)), nullptr), names_(files_.size()) {}

// Slots before this one move back by one and later ones stay: slot 2 of A B C D gives C A B D.
void FileCache::moveToFront(int slot) {
    std::rotate(files_.begin(), files_.begin() + slot, files_.begin() + slot + 1);
    std::rotate(names_.begin(), names_.begin() + slot, names_.begin() + slot + 1);
}

FILE* FileCache::open(const char* name) {
    if (!name) return nullptr;
    for (int i = 0; i < capacity(); ++i)
        if (files_[static_cast<size_t>(i)] && names_[static_cast<size_t>(i)] == name) {
            moveToFront(i);
            return files_[0];
        }
    FILE* f = std::fopen(name, "rb");
    if (!f) return nullptr;
    // A hole left by close is filled before any open file is given up.
    auto freeSlot = std::find(files_.begin(), files_.end(), nullptr);
    if (freeSlot != files_.end()) {
        int slot = static_cast<int>(freeSlot - files_.begin());
        files_[static_cast<size_t>(slot)] = f;
        names_[static_cast<size_t>(slot)] = name;
        moveToFront(slot);
    } else {
        std::fclose(files_.back());
        int last = capacity() - 1;
        files_[static_cast<size_t>(last)] = f;
        names_[static_cast<size_t>(last)] = name;
        moveToFront(last);
    }
    return f;
}

void FileCache::close(FILE* file) {
    if (!file) return;
    for (size_t i = 0; i < files_.size(); ++i)
        if (files_[i] == file) {
            std::fclose(file);
            files_[i] = nullptr;
            names_[i].clear();
            return;
        }
}

void FileCache::closeAll() {
    for (size_t i = 0; i < files_.size(); ++i) {
        if (files_[i]) std::fclose(files_[i]);
        files_[i] = nullptr;
        names_[i].clear();
    }
}
