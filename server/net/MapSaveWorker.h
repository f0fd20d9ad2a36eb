// Map files that clients' edit maps are saved to, written off the world thread. The world thread
// builds the file image (a copy of the map, quick); compressing it and writing the file take
// seconds for a large map, so a thread of this worker does that and reports the outcome: one
// line, "Map saved - <path>" once the file has been replaced, or "Error: map not saved - <path>".
//
// The queue is bounded: a full queue refuses a save at once (reported the same way) and never
// blocks the caller. Saves run one at a time in the order submitted, so the last save of a name
// is the file that stays.
//
// Threads: submit, outstanding, waitIdle from any thread; the worker's thread compresses and
// writes. The worker's lock is a leaf, never held while compressing or writing.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "qel/foundation/CompressedFile.h"

struct MapSaveJob {
    std::unique_ptr<CompressedFile> image;  // bytes 0..cursor are the file's contents
    std::string path;                       // resolved, as fullPath gives it
    // Runs on the worker's thread after the write (true: the file was replaced); may be empty.
    std::function<void(bool saved)> finished;
};

class MapSaveWorker {
public:
    static constexpr size_t QUEUE_MAX = 4;

    MapSaveWorker() = default;
    ~MapSaveWorker() { stop(); }
    MapSaveWorker(const MapSaveWorker&) = delete;
    MapSaveWorker& operator=(const MapSaveWorker&) = delete;

    // Starts the thread; false when it could not start.
    bool start(size_t queueMax = QUEUE_MAX);
    // Writes what is queued, then joins the thread: a save accepted is never dropped.
    void stop();
    // False (reported, the job dropped) when the queue is full or the worker is not running.
    bool submit(MapSaveJob job);
    // Saves queued or being written.
    size_t outstanding();
    // Running, with room in the queue for one more save (so that no image is built in vain).
    bool hasRoom();
    // Waits until nothing is outstanding; false when that took longer than timeoutMs.
    bool waitIdle(int timeoutMs);

private:
    void threadMain();

    std::mutex m_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<MapSaveJob> queue_;
    std::thread thread_;
    size_t queueMax_ = QUEUE_MAX;
    bool writing_ = false;
    bool stopping_ = false;
};

// The server's worker: the socket server starts it and stops it with its other threads.
MapSaveWorker& mapSaveWorker();
