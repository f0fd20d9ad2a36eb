/*
 * Passes finished map images from callers to one background thread that compresses and writes
 * them. submit queues a job under m_ and wakes threadMain, which takes jobs from the front and
 * reports each outcome. start has to come first, since submit refuses jobs while no thread runs.
 */
#include "server/net/MapSaveWorker.h"

#include <chrono>
#include <system_error>

#include "platform/log/Diag.h"
#include "qel/foundation/CompressedFile.h"

bool MapSaveWorker::start(size_t queueMax) {
    std::lock_guard<std::mutex> lock(m_);
    if (thread_.joinable()) return true;
    stopping_ = false;
    queueMax_ = queueMax;
    try {
        thread_ = std::thread([this] { threadMain(); });
    } catch (const std::system_error&) {
        diagOut("The map save thread could not start\n");
        return false;
    }
    return true;
}

void MapSaveWorker::stop() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_);
        stopping_ = true;
        // Taken out under the lock but joined after its release, because threadMain needs m_ to
        // finish the queue.
        thread.swap(thread_);
    }
    wake_.notify_all();
    if (thread.joinable()) thread.join();
}

bool MapSaveWorker::submit(MapSaveJob job) {
    {
        std::lock_guard<std::mutex> lock(m_);
        // The job being written has already left the queue, so a bound of 4 allows five saves
        // outstanding.
        if (thread_.joinable() && !stopping_ && queue_.size() < queueMax_ && job.image) {
            queue_.push_back(std::move(job));
            wake_.notify_one();
            return true;
        }
    }
    diagOut("Error: map not saved - %s (no room for another save)\n", job.path.c_str());
    // A refused job runs its callback on the caller's thread, before submit returns.
    if (job.finished) job.finished(false);
    return false;
}

size_t MapSaveWorker::outstanding() {
    std::lock_guard<std::mutex> lock(m_);
    return queue_.size() + (writing_ ? 1 : 0);
}

bool MapSaveWorker::hasRoom() {
    std::lock_guard<std::mutex> lock(m_);
    return thread_.joinable() && !stopping_ && queue_.size() < queueMax_;
}

bool MapSaveWorker::waitIdle(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_);
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [this] { return queue_.empty() && !writing_; });
}

void MapSaveWorker::threadMain() {
    for (;;) {
        MapSaveJob job;
        {
            std::unique_lock<std::mutex> lock(m_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping writes what was accepted first.
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            // Set under the same lock as the pop, so waitIdle cannot take the job for finished in
            // between.
            writing_ = true;
        }
        const bool saved = job.image->compressAndFlush(job.path.c_str()) == 0;
        if (saved) {
            diagOut("Map saved - %s\n", job.path.c_str());
        } else {
            diagOut("Error: map not saved - %s\n", job.path.c_str());
        }
        if (job.finished) job.finished(saved);
        // The callback has returned and the image is freed before writing_ falls, so a successful
        // waitIdle covers both.
        job.image.reset();
        {
            std::lock_guard<std::mutex> lock(m_);
            writing_ = false;
        }
        idle_.notify_all();
    }
}

MapSaveWorker& mapSaveWorker() {
    static MapSaveWorker worker;
    return worker;
}
