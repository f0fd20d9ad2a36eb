/*
 * Lists the entries of one folder that match a wildcard pattern. open() resolves the folder name
 * and keeps it with the pattern, next() reads on until an entry matches and fills in its type and
 * size, and close() releases the handle. findFiles runs that whole cycle and sorts the result.
 */
#include "platform/files/FolderScan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "platform/files/PathLayer.h"

namespace {

// The cast matters: tolower is undefined for negative values, which bytes above 0x7F can be in a
// signed char.
char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

bool matchesPattern(std::string_view name, std::string_view pattern) {
    // Iterative wildcard match with one backtrack point: linear in practice, no recursion.
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // Lets the last '*' swallow one more character and retries after it. For "abcb"
            // against "*b", the first 'b' matches but 'c' is left over, so the star grows until
            // the final 'b' matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

FolderScan::~FolderScan() {
    close();
}

bool FolderScan::open(std::string_view folder, std::string_view pattern) {
    close();
    // An empty name is the working folder.
    folder_ = resolvePath(folder.empty() ? std::string_view(".") : folder);
    pattern_ = pattern;
    dir_ = ::opendir(folder_.c_str());
    return dir_ != nullptr;
}

bool FolderScan::next(FoundFile& out) {
    if (!dir_) return false;
    while (dirent* e = ::readdir(static_cast<DIR*>(dir_))) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!matchesPattern(name, pattern_)) continue;
        out.name = std::string(name);
        std::string full = folder_;
        // folder_ is never empty after open(), so back() is valid; a name given as "maps\" already
        // ends in a slash.
        if (full.back() != '/') full += '/';
        full += out.name;
        struct stat st;
        // stat follows links, so a dangling link is still reported, as a file of size 0.
        if (::stat(full.c_str(), &st) == 0) {
            out.isFolder = S_ISDIR(st.st_mode);
            out.size = out.isFolder ? 0 : static_cast<long long>(st.st_size);
        } else {
            out.isFolder = false;
            out.size = 0;
        }
        return true;
    }
    return false;
}

void FolderScan::close() {
    if (dir_) ::closedir(static_cast<DIR*>(dir_));
    dir_ = nullptr;
}

std::vector<FoundFile> findFiles(std::string_view folder, std::string_view pattern) {
    std::vector<FoundFile> found;
    FolderScan scan;
    if (!scan.open(folder, pattern)) return found;
    FoundFile f;
    while (scan.next(f)) found.push_back(f);
    // readdir promises no order; this one is bytewise, so "B" comes before "a".
    std::sort(found.begin(), found.end(),
              [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
    return found;
}
