/*
 * Fills a temporary file and renames it over the target once its contents are synced. open() sets
 * up the stream and both paths, write() or direct stdio calls fill it, and commit() or abandon()
 * ends the attempt, after which the object can be opened again. A failed write() stays recorded in
 * failed_, which makes commit() remove the temporary instead of renaming it. The folder helpers
 * also serve createFolderSynced, which makes missing parents first.
 */
#include "platform/files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/log/Diag.h"

namespace {

int (*folderFsync)(int) = nullptr;  // null: the system's fsync

// Gives "a" for "a/b.txt", "." for "b.txt" and "/" for "/b.txt". The root is its own folder, which
// createFolderSynced checks to end its recursion.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// False (with a diagnostic) when the folder cannot be opened or synced: the rename is then not
// known to be on disk. File systems that cannot sync a folder at all (EINVAL) count as synced.
bool syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        diagErr("AtomicFile: cannot open folder %s: %s\n", folder.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = true;
    int r = folderFsync ? folderFsync(fd) : ::fsync(fd);
    if (r != 0 && errno != EINVAL) {
        diagErr("AtomicFile: cannot sync folder %s: %s\n", folder.c_str(), std::strerror(errno));
        ok = false;
    }
    ::close(fd);
    return ok;
}

}  // namespace

void AtomicFile::setFolderSyncForTests(int (*fsyncFn)(int fd)) {
    folderFsync = fsyncFn;
}

AtomicFile::~AtomicFile() {
    abandon();
}

bool AtomicFile::open(const std::string& path, bool binary, int mode) {
    (void)binary;  // no text translation on this platform
    // Ends an unfinished attempt first; otherwise its stream and temporary file would be lost when
    // the members are overwritten.
    abandon();
    if (path.empty()) {
        diagErr("AtomicFile: no file name\n");
        return false;
    }
    path_ = path;
    // The temporary sits beside the target because rename cannot cross file systems.
    std::string tmpl = path + ".tmpXXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        diagErr("AtomicFile: cannot create temporary file for %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; keep the mode of the file being replaced, or the usual one.
    struct stat st;
    // The mode is set before any contents are written, and fchmod ignores the umask, so the bits
    // apply exactly as given.
    if (mode == KEEP_MODE)
        mode = ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : 0644;
    ::fchmod(fd, static_cast<mode_t>(mode));
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        diagErr("AtomicFile: cannot open temporary file for %s: %s\n", path.c_str(), std::strerror(errno));
        ::close(fd);
        ::unlink(tmpl.c_str());
        return false;
    }
    // Set only once the stream exists; the failure paths above remove the file themselves.
    tempPath_ = tmpl;
    failed_ = false;
    return true;
}

bool AtomicFile::write(const void* data, size_t len) {
    if (!file_) return false;
    if (len == 0) return true;
    if (std::fwrite(data, 1, len, file_) != len) {
        if (!failed_)
            diagErr("AtomicFile: write to %s failed: %s\n", tempPath_.c_str(), std::strerror(errno));
        failed_ = true;
        return false;
    }
    return true;
}

bool AtomicFile::commit() {
    if (!file_) {
        diagErr("AtomicFile: nothing to commit for %s\n", path_.c_str());
        return false;
    }
    // ferror catches failed writes made directly through file(), which never set failed_.
    bool ok = !failed_ && !std::ferror(file_);
    if (ok && std::fflush(file_) != 0) {
        diagErr("AtomicFile: cannot flush %s: %s\n", tempPath_.c_str(), std::strerror(errno));
        ok = false;
    }
    // fsync sees only what the system already holds, so it must follow fflush, and both must
    // precede the rename, or the target's name could point at contents not yet on disk.
    if (ok && ::fsync(::fileno(file_)) != 0) {
        diagErr("AtomicFile: cannot sync %s: %s\n", tempPath_.c_str(), std::strerror(errno));
        ok = false;
    }
    // fclose comes first in the condition so the stream is closed even after an earlier failure;
    // ok only prevents a second diagnostic.
    if (std::fclose(file_) != 0 && ok) {
        diagErr("AtomicFile: cannot close %s: %s\n", tempPath_.c_str(), std::strerror(errno));
        ok = false;
    }
    file_ = nullptr;
    if (ok && ::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        diagErr("AtomicFile: cannot replace %s: %s\n", path_.c_str(), std::strerror(errno));
        ok = false;
    }
    if (!ok) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
        return false;
    }
    // The rename used up the temporary name, so it is cleared before abandon() could try to unlink
    // it.
    tempPath_.clear();
    return syncFolder(folderOf(path_));
}

void AtomicFile::abandon() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
    failed_ = false;
}

bool writeFileAtomically(const std::string& path, const void* data, size_t len, int mode) {
    AtomicFile file;
    if (!file.open(path, true, mode)) return false;
    if (!file.write(data, len)) {
        file.abandon();
        return false;
    }
    return file.commit();
}

bool createFolderSynced(const std::string& path, int mode) {
    if (path.empty()) return false;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::string parent = folderOf(path);
    if (parent != path && !createFolderSynced(parent, mode)) return false;
    // EEXIST is accepted because the folder may have appeared since the stat. It also covers a
    // trailing slash: for "a/b/" the parent "a/b" is made first, and mkdir then finds it there.
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
        diagErr("AtomicFile: cannot create folder %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return syncFolder(parent);
}
