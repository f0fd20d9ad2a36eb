// The world thread: all game logic of the server runs here, one pass of the time-request queue
// at a time. It loads what the world needs, then waits for the next due request (or a newly
// scheduled one, through the wake event) but never longer than 10 ms, and runs the pass.
// GameServer::requestStop ends it after the current pass.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

class GameServer;

// Told the length of each pass of the world loop (the due requests and the pump's sends), on the
// world thread; for load measurements.
class WorldPassObserver {
public:
    virtual ~WorldPassObserver() = default;
    virtual void passed(uint64_t micros) = 0;
};

// The longest the loop sleeps between passes: it bounds how late the stop flag and a request
// queued without a wake are noticed.
constexpr uint32_t WORLD_MAX_WAIT_MS = 10;

class WorldThread {
public:
    explicit WorldThread(GameServer& server);
    // Stops and joins a thread still running.
    ~WorldThread();
    WorldThread(const WorldThread&) = delete;
    WorldThread& operator=(const WorldThread&) = delete;

    // Starts the thread; false (after "Run Server Thread Error" to the operator) when it cannot
    // be created or was started before.
    bool start();
    // requestStop on the server, then waits for the thread to end.
    void stop();
    // Waits for the thread to end (after someone requested the stop).
    void join();

    // Turns of the loop so far (each one at most one wait and one pass).
    uint64_t turns() const { return turns_.load(); }
    // True once the loading steps are done and the loop runs.
    bool isLooping() const { return looping_.load(); }
    // CPU time the thread has used, in milliseconds; -1 while it does not run.
    double cpuMillis();

    // The observer of the passes from the next one on; nullptr stops the reports. It must stay
    // alive until the thread has ended or a pass after the reset has run.
    void observePasses(WorldPassObserver* observer) { observer_.store(observer); }

    // The thread procedure; returns 0. Public so that a host may run the world on a thread of
    // its own making.
    int run();

private:
    GameServer& server_;
    std::thread thread_;
    std::atomic<uint64_t> turns_{0};
    std::atomic<bool> looping_{false};
    std::atomic<WorldPassObserver*> observer_{nullptr};
    bool started_ = false;
};
