// The work of the console's maintenance dialogs without the toolkit: the map-compression
// progress (the entries of "maps" that the master maps folder also holds), the read-me text, and
// the Impass directory tree of the map data folders.
#pragma once

#include <memory>
#include <string>
#include <vector>

// Compress Maps: the entries of the maps folder to step through, and those of them that the
// master maps folder (a constructor argument, never a fixed path) also holds.
class MapsCompression {
public:
    MapsCompression(std::string mapsFolder, std::string masterFolder);
    int entryCount() const { return static_cast<int>(entries_.size()); }
    // The names that would be compressed, in order; each a "Compressing map %s" step.
    std::vector<std::string> matchedNames() const;

private:
    std::string master_;
    std::vector<std::string> entries_;
};

// The read-me: the whole file as bytes, empty when it is missing or unreadable.
std::string readMeText(const std::string& name = "table\\DemoServer.txt");

// A node of the Impass tree: the entries of its folder, one child per entry that is a folder.
struct DirNode {
    std::string path;
    int branchLevel = 0;
    std::vector<std::string> names;
    std::vector<std::unique_ptr<DirNode>> children;  // one per name (a file's child has no names)
};

// Builds the tree of the main folder. Lists through FolderScan, follows no symbolic link (a
// link is listed but not entered) and stops at maxDepth levels below the root.
std::unique_ptr<DirNode> buildDirTree(const std::string& root, int maxDepth = 8);
// The log lines of the tree: "PathName = %s ---->branchLevel[%d]\n", "[%d]Directory = %s\n"
// for each name, then "Path = %s" of every node three levels below the root.
std::vector<std::string> dirTreeLog(const DirNode& root);
