// Stands in for find-first/next: the entries of one folder whose names match a Windows-style
// pattern ('*' any run, '?' one character, matched without regard to case). Entries "." and ".."
// are never reported. The folder name goes through resolvePath (PathLayer.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct FoundFile {
    std::string name;  // as on disk, without the folder
    bool isFolder = false;
    long long size = 0;
};

// Case-blind Windows-style wildcard match of a whole name.
bool matchesPattern(std::string_view name, std::string_view pattern);

class FolderScan {
public:
    FolderScan() = default;
    ~FolderScan();
    FolderScan(const FolderScan&) = delete;
    FolderScan& operator=(const FolderScan&) = delete;

    // Starts a scan; false when the folder cannot be opened. The first match comes from next().
    bool open(std::string_view folder, std::string_view pattern);
    // The next matching entry; false at the end.
    bool next(FoundFile& out);
    void close();

private:
    void* dir_ = nullptr;  // DIR*
    std::string folder_;
    std::string pattern_;
};

// Every match of the pattern in the folder, sorted by name; empty when the folder is missing.
std::vector<FoundFile> findFiles(std::string_view folder, std::string_view pattern = "*");
