/*
 * Keeps a temporary folder installed as the program's base path for the lifetime of an object. The
 * constructor makes the folder, publishes its name through a static string and installs a provider
 * that reads that string; the destructor undoes this and deletes the tree. The file helpers go
 * through pathOf, so they accept the program's backslash names. Because the static string is
 * shared, a second live object would redirect the first one's provider too.
 */
#include "tests/support/TempBase.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The provider is a plain function pointer, so the live base's folder is kept here.
std::string& liveRoot() {
    static std::string root;
    return root;
}

// The pointer refers to the static string's own buffer, so it is good only until the next base is
// made or the live one goes.
const char* liveRootProvider() {
    return liveRoot().c_str();
}

}  // namespace

TempBase::TempBase() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/orrin-base-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    root_ = made ? made : "";
    liveRoot() = root_;
    previous_ = setBasePathProvider(liveRootProvider);
}

TempBase::~TempBase() {
    // The old provider returns before the shared name is cleared, so this provider is no longer
    // installed while its string is empty.
    setBasePathProvider(previous_);
    liveRoot().clear();
    // Empty means mkdtemp failed, so there is no folder to delete.
    if (root_.empty()) return;
    std::error_code ec;
    // Tests may have made folders read-only; give write access back before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(root_, ec);
}

std::string TempBase::pathOf(const std::string& relative) const {
    std::string rel = relative;
    // For example "table\skills.txt" becomes root_ + "/table/skills.txt"; an empty name gives the
    // folder itself.
    std::replace(rel.begin(), rel.end(), '\\', '/');
    return rel.empty() ? root_ : root_ + "/" + rel;
}

bool TempBase::makeFolder(const std::string& relative) const {
    std::error_code ec;
    std::filesystem::create_directories(pathOf(relative), ec);
    return !ec;
}

bool TempBase::writeFile(const std::string& relative, const void* data, size_t len) const {
    std::filesystem::path p = pathOf(relative);
    std::error_code ec;
    // An error here is not checked by itself: with no parent folder the open below fails and the
    // result is false.
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(len));
    return static_cast<bool>(out);
}

bool TempBase::writeFile(const std::string& relative, const std::string& contents) const {
    return writeFile(relative, contents.data(), contents.size());
}

std::vector<unsigned char> TempBase::readFile(const std::string& relative) const {
    std::ifstream in(pathOf(relative), std::ios::binary);
    if (!in) return {};
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TempBase::readText(const std::string& relative) const {
    std::vector<unsigned char> bytes = readFile(relative);
    return std::string(bytes.begin(), bytes.end());
}

bool TempBase::exists(const std::string& relative) const {
    std::error_code ec;
    return std::filesystem::exists(pathOf(relative), ec);
}

std::vector<std::string> TempBase::list(const std::string& relative) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(pathOf(relative), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    // Directory iteration has no defined order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<unsigned char> streamBytes(FILE* f) {
    std::vector<unsigned char> bytes;
    std::rewind(f);
    // An int, so that the byte 0xFF stays distinct from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    return bytes;
}
