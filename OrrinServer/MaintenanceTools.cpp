/*
 * Lists folders and turns what it finds into names, a tree or log lines for the maintenance
 * dialogs. The tree is built in full by buildDirTree through the recursive expand, and dirTreeLog
 * then walks the finished nodes without touching the disk. MapsCompression lists its folder once,
 * when constructed, but checks the master folder at each call.
 */
#include "OrrinServer/MaintenanceTools.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/files/FolderScan.h"
#include "platform/files/PathLayer.h"

namespace {

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// lstat looks at the link itself, so a link to a folder is not taken for a folder; isFile uses
// stat and does follow links.
bool isRealFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> entryNames(const std::string& folder) {
    std::vector<std::string> out;
    for (const FoundFile& f : findFiles(folder, "*")) out.push_back(f.name);
    return out;
}

// The caller must have set the node's path and names. The root has level 1, so with maxDepth 2 its
// subfolders are listed, while their entries become children at level 3 without names.
void expand(DirNode& node, int level, int maxDepth) {
    node.branchLevel = level;
    for (const std::string& name : node.names) {
        auto child = std::make_unique<DirNode>();
        child->path = node.path + "/" + name;
        // Only real folders are entered: a link (to a folder above, say) would never end.
        if (level < maxDepth && isRealFolder(child->path)) {
            child->names = entryNames(child->path);
            expand(*child, level + 1, maxDepth);
        } else {
            child->branchLevel = level + 1;
        }
        node.children.push_back(std::move(child));
    }
}

// Writes a node before its children. Nodes at depth 3, which have branchLevel 4, are collected in
// deep as pointers into the tree, so the tree must outlive that list.
void logNode(const DirNode& n, int depth, std::vector<std::string>& out, std::vector<const DirNode*>& deep) {
    char buf[1200];
    std::snprintf(buf, sizeof buf, "PathName = %s ---->branchLevel[%d]\n", n.path.c_str(), n.branchLevel);
    out.push_back(buf);
    for (size_t i = 0; i < n.names.size(); ++i) {
        std::snprintf(buf, sizeof buf, "[%d]Directory = %s\n", static_cast<int>(i), n.names[i].c_str());
        out.push_back(buf);
    }
    if (depth == 3) deep.push_back(&n);
    for (const auto& c : n.children) logNode(*c, depth + 1, out, deep);
}

}  // namespace

// Only the maps folder goes through resolvePath; the master folder is used as given.
MapsCompression::MapsCompression(std::string mapsFolder, std::string masterFolder)
    : master_(std::move(masterFolder)), entries_(entryNames(resolvePath(mapsFolder))) {}

std::vector<std::string> MapsCompression::matchedNames() const {
    std::vector<std::string> out;
    for (const std::string& name : entries_) {
        if (isFile(master_ + "/" + name)) out.push_back(name);
    }
    return out;
}

std::string readMeText(const std::string& name) {
    std::string text;
    FILE* f = std::fopen(resolvePath(name).c_str(), "rb");
    if (!f) return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

std::unique_ptr<DirNode> buildDirTree(const std::string& root, int maxDepth) {
    auto node = std::make_unique<DirNode>();
    node->path = root;
    node->names = entryNames(root);
    expand(*node, 1, maxDepth);
    return node;
}

std::vector<std::string> dirTreeLog(const DirNode& root) {
    std::vector<std::string> out;
    std::vector<const DirNode*> deep;
    logNode(root, 0, out, deep);
    // These lines come after the whole tree, in the order the walk met the nodes.
    for (const DirNode* n : deep) out.push_back("Path = " + n->path);
    return out;
}
