// Replaces a file so that a crash or a full disk never leaves a half-written file where the old
// one was: the new contents go to a temporary file in the same folder, which is flushed, synced
// and renamed over the old name; then the folder is synced. Success is reported only after the
// rename happened. Every writer of game files (compressed files, tables, character files) uses
// it.
//
// Deliberately does not: resolve names (callers pass a path from fullPath or resolvePath), or
// keep a backup of the old file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class AtomicFile {
public:
    AtomicFile() = default;
    // Abandons an uncommitted temporary file.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside path. False (with a diagnostic) when it cannot. The new
    // file gets the mode of the file it replaces, or 0644; with a mode given, that one (0600 for a
    // file that holds a secret, which is then never readable by others, not even for a moment).
    bool open(const std::string& path, bool binary = true, int mode = -1);
    // The temporary file's stream for writers that use stdio; null when not open.
    FILE* file() const { return file_; }
    // Appends bytes; false on a short write (the failure is also remembered for commit()).
    bool write(const void* data, size_t len);
    // Flush, fsync, close, rename over the target, fsync the folder. False (with a diagnostic)
    // when any step failed or any earlier write failed; the old file is then untouched and the
    // temporary removed.
    bool commit();
    // Closes and removes the temporary file; the target is untouched.
    void abandon();

    // Test seam: the call that syncs the folder after the rename (null: the system's fsync).
    static void setFolderSyncForTests(int (*fsyncFn)(int fd));

    bool isOpen() const { return file_ != nullptr; }
    const std::string& tempPath() const { return tempPath_; }

private:
    FILE* file_ = nullptr;
    std::string path_;
    std::string tempPath_;
    bool failed_ = false;
};

// One-shot form: the whole contents at once. True only when the file was replaced.
bool writeFileAtomically(const std::string& path, const void* data, size_t len);
