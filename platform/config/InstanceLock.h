// Stands in for the look for a running client's window: a lock file in the configuration folder
// that the running client holds (an advisory whole-file lock, released by the system when the
// process ends, however it ends). The holder writes its process id into the file so that a
// second client can ask it to come to the front.
#pragma once

#include <string>

class InstanceLock {
public:
    explicit InstanceLock(std::string file);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process holds the lock now. False when another process holds it (or the
    // file cannot be made, with a diagnostic).
    bool acquire();
    bool held() const { return fd_ >= 0; }
    // The process id the holder wrote; 0 when none can be read.
    int holderPid() const;

private:
    std::string file_;
    int fd_ = -1;
};
