/*
 * Turns program-spelled names into paths that exist on disk, and checks names and paths against
 * fixed limits. resolvePath normalises separators with toSlashPath, then walks the components from
 * left to right, asking findCaseBlind for a replacement where the given spelling is absent. The
 * checks at the end only answer yes or no and never touch the disk.
 */
#include "platform/files/PathLayer.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <climits>
#include <vector>

namespace {

// lstat does not follow links, so a dangling link still counts as an exact match.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The folder's entry equal to name without regard to case; empty when none. Among several, the
// first in byte order, so the choice does not depend on the order of the folder.
std::string findCaseBlind(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string best;
    while (dirent* e = ::readdir(dir)) {
        if (::strcasecmp(e->d_name, name.c_str()) != 0) continue;
        if (best.empty() || std::string_view(e->d_name) < best) best = e->d_name;
    }
    ::closedir(dir);
    return best;
}

}  // namespace

std::string toSlashPath(std::string_view programName) {
    std::string out;
    out.reserve(programName.size());
    for (char c : programName) {
        if (c == '\\') c = '/';
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    return out;
}

std::string resolvePath(std::string_view programName) {
    std::string path = toSlashPath(programName);
    if (path.empty()) return path;

    std::string out;
    size_t pos = 0;
    if (path[0] == '/') {
        out = "/";
        pos = 1;
    }
    bool searching = true;
    while (pos < path.size()) {
        size_t end = path.find('/', pos);
        bool last = end == std::string::npos;
        std::string comp = path.substr(pos, last ? std::string::npos : end - pos);
        pos = last ? path.size() : end + 1;

        std::string folder = out;
        // "." and ".." are kept as given, with no lookup.
        if (searching && comp != "." && comp != "..") {
            std::string candidate = out + comp;
            if (!exists(candidate)) {
                // The folder of the component: "" means the working folder.
                std::string dirName = folder;
                // Drops the separator for opendir, but keeps a lone "/" because an empty name
                // would mean the working folder.
                if (dirName.size() > 1 && dirName.back() == '/') dirName.pop_back();
                std::string found = findCaseBlind(dirName, comp);
                if (found.empty()) {
                    // Nothing below a missing component can exist, so the rest is copied
                    // unsearched. With only "maps" on disk, "Maps\New\A.txt" becomes
                    // "maps/New/A.txt".
                    searching = false;
                } else {
                    comp = found;
                }
            }
        }
        out += comp;
        if (!last) out += '/';
    }
    return out;
}

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > PLAIN_NAME_MAX) return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (char ch : name) {
        // Without the cast, bytes from 0x80 up could be negative and be refused as control
        // characters.
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

bool isPlainFileName(const char* name) {
    return name && isPlainFileName(std::string_view(name));
}

bool pathFitsLimits(std::string_view path) {
    // PATH_MAX counts the terminating NUL, so a path of exactly that length is too long; NAME_MAX
    // below does not count it, hence the different comparison.
    if (path.size() >= PATH_MAX) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end - start > NAME_MAX) return false;
        start = end + 1;
    }
    return true;
}
