/*
 * Carries password checks from the caller to a worker thread and back to the world thread. submit
 * counts a job against its address and queues it, threadMain runs the check and posts the job as a
 * time request, and callback ends the count, runs done() and deletes the job. The mutex guards the
 * queue, the posted set and the counts, while the check itself runs outside it.
 */
#include "server/heroes/PasswordWorker.h"

#include <system_error>

#include "platform/log/Diag.h"

// The address gets its place back before done() runs, so done() can submit a further check.
// Nothing may use the job after the last line.
void PasswordJob::callback(int) {
    if (worker_) worker_->taken(this);
    done();
    delete this;
}

bool PasswordWorker::start(int threads, size_t queueMax, int perAddressMax) {
    std::lock_guard<std::mutex> lock(m_);
    if (!threads_.empty()) return true;
    stopping_ = false;
    queueMax_ = queueMax;
    perAddressMax_ = perAddressMax;
    try {
        for (int k = 0; k < threads; ++k) threads_.emplace_back([this] { threadMain(); });
    } catch (const std::system_error&) {
        diagOut("The password check thread could not start\n");
        stopping_ = true;
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
        return false;
    }
    return true;
}

void PasswordWorker::stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_);
        stopping_ = true;
        // The threads are moved out so that the join happens without the lock, which threadMain
        // needs in order to see stopping_.
        threads.swap(threads_);
    }
    wake_.notify_all();
    for (std::thread& t : threads) t.join();
    std::deque<PasswordJob*> queued;
    std::set<PasswordJob*> posted;
    {
        std::lock_guard<std::mutex> lock(m_);
        queued.swap(queue_);
        posted.swap(posted_);
        perAddress_.clear();
        held_ = false;
    }
    for (PasswordJob* job : queued) delete job;
    // Callbacks run under this queue lock and then take the worker's lock. The worker's lock is
    // released above before this one is taken, which keeps the two from being held in the opposite
    // order.
    std::lock_guard<CriticalSection> queue(QEL_TimeReq::queueLock());
    for (PasswordJob* job : posted) delete job;  // cancels its request
}

bool PasswordWorker::running() {
    std::lock_guard<std::mutex> lock(m_);
    return !threads_.empty() && !stopping_;
}

bool PasswordWorker::submit(std::unique_ptr<PasswordJob> job) {
    std::lock_guard<std::mutex> lock(m_);
    if (threads_.empty() || stopping_ || queue_.size() >= queueMax_) return false;
    // A new address starts at 0. With a limit of 4 the fourth job brings the count to 4 and a
    // fifth is refused.
    int& mine = perAddress_[job->check.address];
    if (mine >= perAddressMax_) return false;
    ++mine;
    job->worker_ = this;
    queue_.push_back(job.release());
    wake_.notify_one();
    return true;
}

size_t PasswordWorker::outstanding() {
    std::lock_guard<std::mutex> lock(m_);
    return queue_.size() + static_cast<size_t>(hashing_) + posted_.size();
}

void PasswordWorker::holdForTests(bool hold) {
    {
        std::lock_guard<std::mutex> lock(m_);
        held_ = hold;
    }
    wake_.notify_all();
}

void PasswordWorker::threadMain() {
    for (;;) {
        PasswordJob* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_);
            wake_.wait(lock, [this] { return stopping_ || (!held_ && !queue_.empty()); });
            if (stopping_) return;
            job = queue_.front();
            queue_.pop_front();
            ++hashing_;
        }
        job->check.run();
        {
            std::lock_guard<std::mutex> lock(m_);
            --hashing_;
            // Entered before the request is scheduled: the callback may run at once, and taken
            // lowers the address count only for a job it finds in this set.
            posted_.insert(job);
        }
        // stop joins this thread before it deletes posted jobs, so the job lives until here.
        job->request_.schedule(QEL_Time::delay(0), job, 0);
    }
}

void PasswordWorker::taken(PasswordJob* job) {
    std::lock_guard<std::mutex> lock(m_);
    if (posted_.erase(job)) forget(job);
}

void PasswordWorker::forget(PasswordJob* job) {
    auto it = perAddress_.find(job->check.address);
    if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
}

PasswordWorker& passwordWorker() {
    static PasswordWorker worker;
    return worker;
}
