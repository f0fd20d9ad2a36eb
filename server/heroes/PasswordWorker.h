// The password checks of log-ins, off the world thread. The hash of an account password is slow
// on purpose (tens of milliseconds); the world thread must not run it, or every first log-in
// would stall every player. A handler that needs a hash hands the world thread's half-done
// log-in (AccountCheck) to this worker as a PasswordJob; one of the worker's threads hashes or
// verifies the password and posts the job back to the world thread as a time request due at
// once, where the job's done() continues the handler's work.
//
// Every log-in that comes waits for its turn, however many come at once; what is bounded is the
// checks of one client address (queued, hashing or answered and not yet taken), and, as a guard
// of memory only, the whole queue. A job beyond either bound is refused at once (the log-in is
// answered as "busy", counted as no failure); submit never blocks the caller.
//
// Threads: submit, running, outstanding from any thread; the worker's own threads hash. The
// worker's lock is a leaf for the worker threads (held to take or count jobs, never while
// hashing or scheduling); a job's callback takes it with the time-request queue lock held.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "qel/foundation/TimeReq.h"
#include "server/heroes/AccountStore.h"

class PasswordWorker;

class PasswordJob : public QEL_Callback {
public:
    PasswordJob() = default;
    ~PasswordJob() override = default;
    PasswordJob(const PasswordJob&) = delete;
    PasswordJob& operator=(const PasswordJob&) = delete;

    // Filled by the world thread before submit; the worker fills its outcome.
    AccountCheck check;

    // World thread, inside a pass, once the check has run; the job is deleted after it.
    virtual void done() = 0;

private:
    friend class PasswordWorker;
    void callback(int code) override;
    QEL_TimeReq request_;
    PasswordWorker* worker_ = nullptr;
};

class PasswordWorker {
public:
    static constexpr int THREADS = 2;
    // Far above any crowd of log-ins the player limits allow: a guard of memory, not a rule.
    static constexpr size_t QUEUE_MAX = 16384;
    // A session has one check at a time; a few more are left from the address's ended sessions.
    static constexpr int PER_ADDRESS_MAX = 4;

    PasswordWorker() = default;
    ~PasswordWorker() { stop(); }
    PasswordWorker(const PasswordWorker&) = delete;
    PasswordWorker& operator=(const PasswordWorker&) = delete;

    // Starts the threads; false when they could not start (nothing runs then).
    bool start(int threads = THREADS, size_t queueMax = QUEUE_MAX, int perAddressMax = PER_ADDRESS_MAX);
    // Joins the threads. Jobs not yet run and results not yet taken by the world thread are
    // deleted unrun: call it once no pass runs any more.
    void stop();
    bool running();

    // Any thread. False, with the job deleted, when the queue is full, the job's address
    // (check.address) has its share of checks outstanding, or the worker is stopped.
    bool submit(std::unique_ptr<PasswordJob> job);
    // Jobs queued, hashing, or posted and not yet taken by the world thread.
    size_t outstanding();

    // Test support: while held, the threads take no job, so tests can see the world at work
    // while checks wait.
    void holdForTests(bool hold);

private:
    friend class PasswordJob;
    void threadMain();
    void taken(PasswordJob* job);   // the world thread took the result
    void forget(PasswordJob* job);  // lock held: the job no longer counts for its address

    std::mutex m_;
    std::condition_variable wake_;
    std::deque<PasswordJob*> queue_;
    std::set<PasswordJob*> posted_;
    std::vector<std::thread> threads_;
    size_t queueMax_ = QUEUE_MAX;
    int perAddressMax_ = PER_ADDRESS_MAX;
    std::map<std::string, int> perAddress_;  // outstanding checks of each address
    int hashing_ = 0;
    bool stopping_ = false;
    bool held_ = false;
};

// The server's worker: the socket server starts it and stops it with its other threads.
PasswordWorker& passwordWorker();
