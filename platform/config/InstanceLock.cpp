/*
 * Holds an exclusive flock for as long as its descriptor stays open; acquire keeps the descriptor
 * only once the lock is won, and the destructor closes it, which releases the lock.
 */
#include "platform/config/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/log/Diag.h"

InstanceLock::InstanceLock(std::string file) : file_(std::move(file)) {}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool InstanceLock::acquire() {
    if (fd_ >= 0) return true;
    int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        diagErr("InstanceLock: cannot open %s: %s\n", file_.c_str(), std::strerror(errno));
        return false;
    }
    // Fails at once instead of waiting. The process id is written only after this succeeds, so a
    // losing process leaves the holder's id intact.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    char pid[32];
    int n = std::snprintf(pid, sizeof pid, "%d\n", static_cast<int>(::getpid()));
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid, static_cast<size_t>(n), 0) != n)
        diagErr("InstanceLock: cannot write %s\n", file_.c_str());
    fd_ = fd;
    return true;
}

// Reads without taking the lock; text with no leading number gives 0.
int InstanceLock::holderPid() const {
    FILE* f = std::fopen(file_.c_str(), "rb");
    if (!f) return 0;
    char buf[32] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    return std::atoi(buf);
}
