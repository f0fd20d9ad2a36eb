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

    // The mode the new file gets: the replaced file's own (0644 when there is none), or the
    // mode given, whatever the replaced file had (0600 for a file that holds a secret, which is
    // then never readable by others, not even for a moment).
    static constexpr int KEEP_MODE = -1;

    // Creates the temporary file beside path. False (with a diagnostic) when it cannot.
    bool open(const std::string& path, bool binary = true, int mode = KEEP_MODE);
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
bool writeFileAtomically(const std::string& path, const void* data, size_t len,
                         int mode = AtomicFile::KEEP_MODE);

// Makes the folder, and its missing parents, with the mode; each new folder is made durable by
// syncing the folder it was made in. True when the folder exists afterwards (new or not).
bool createFolderSynced(const std::string& path, int mode);
