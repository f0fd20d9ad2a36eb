// Stands in for the Windows file-name rules the data files were made under. Names the program
// itself spells with backslashes ("table\skills.txt", "maps\") become '/' paths, and existing
// files and folders are found whatever the case of their names on disk. Names that come from
// outside (a map name, an account name) are never rewritten: isPlainFileName decides whether
// such a name may be joined into a path at all, and callers refuse the others.
//
// Deliberately does not: expand drive letters, follow Windows short names, or create folders.
#pragma once

#include <string>
#include <string_view>

// Longest plain file name accepted from outside, in bytes.
constexpr size_t PLAIN_NAME_MAX = 64;

// Backslashes become '/', runs of separators collapse to one. Nothing else changes.
std::string toSlashPath(std::string_view programName);

// toSlashPath, then each component that does not exist as spelled is looked up case-blind in its
// folder (the exact spelling wins; among case-blind matches the first in byte order). Components
// from the first one not found onward are kept as spelled, so a new file keeps its given name
// inside an existing folder of another case. A trailing separator is kept.
std::string resolvePath(std::string_view programName);

// True for a name fit to be one component of a path: not empty, at most PLAIN_NAME_MAX bytes,
// no '/', '\\', ':', "..", NUL or control character (below 0x20, or 0x7F).
bool isPlainFileName(std::string_view name);
bool isPlainFileName(const char* name);

// True when the path fits the system's limits (whole path and each component); otherwise
// false.
bool pathFitsLimits(std::string_view path);
