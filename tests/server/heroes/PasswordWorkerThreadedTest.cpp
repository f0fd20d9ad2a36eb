// The password worker: its bounded queue, its answers on the world thread, its clean stop.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "qel/foundation/TimeReq.h"
#include "server/heroes/PasswordWorker.h"

namespace {

// Drives the worker with jobs that report into a Probe, so a test can tell an answered job from
// one that was merely deleted. submit takes ownership; an accepted job is hashed on a worker
// thread, and its done() runs later, when the test's own thread calls runDue. A job that is
// refused, or still held at stop, raises deleted without adding to answered. Each test declares
// the Probe before the worker, so it outlives the jobs that write to it.
struct Probe {
    std::vector<int> answered;
    int deleted = 0;
};

class ProbeJob : public PasswordJob {
public:
    ProbeJob(Probe& probe, int id, const std::string& address = "10.0.0.1") : probe_(probe), id_(id) {
        check.address = address;
        check.create = true;
        check.password = "pw";
        check.memory = 8192;
        check.passes = 1;
    }
    ~ProbeJob() override { ++probe_.deleted; }
    void done() override {
        // A hash must be there already, since done() comes after the work and not in place of it.
        EXPECT_FALSE(check.newHash.empty());
        probe_.answered.push_back(id_);
    }

private:
    Probe& probe_;
    int id_;
};

// Plays the world thread until no job is outstanding. A finished job counts as outstanding until a
// pass takes its answer, so sleeping alone would not end the wait. The 10000 rounds of 1 ms turn a
// stuck worker into a false result after some ten seconds.
bool runUntilAnswered(PasswordWorker& worker) {
    for (int k = 0; k < 10000 && worker.outstanding() > 0; ++k) {
        QEL_TimeReq::runDue();
        if (worker.outstanding() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return worker.outstanding() == 0;
}

TEST(PasswordWorkerThreaded, AFullQueueRefusesAtOnceAndAnswersComeOnThePassThread) {
    QEL_TimeReq::resetForTests();
    Probe probe;
    PasswordWorker worker;
    EXPECT_FALSE(worker.submit(std::make_unique<ProbeJob>(probe, 0)));  // not started
    ASSERT_TRUE(worker.start(1, 2));
    // Without the hold the thread could take job 1 out of the queue and make room for job 3.
    worker.holdForTests(true);
    EXPECT_TRUE(worker.submit(std::make_unique<ProbeJob>(probe, 1)));
    EXPECT_TRUE(worker.submit(std::make_unique<ProbeJob>(probe, 2)));
    EXPECT_FALSE(worker.submit(std::make_unique<ProbeJob>(probe, 3)));
    // Jobs 0 and 3: a refused job is gone by the time submit returns.
    EXPECT_EQ(probe.deleted, 2);  // the refused ones
    worker.holdForTests(false);
    ASSERT_TRUE(runUntilAnswered(worker));
    EXPECT_EQ(probe.answered, (std::vector<int>{1, 2}));
    EXPECT_EQ(probe.deleted, 4);
    worker.stop();
}

TEST(PasswordWorkerThreaded, OneAddressHasOnlyItsShareOfChecksWaiting) {
    QEL_TimeReq::resetForTests();
    Probe probe;
    PasswordWorker worker;
    // Room for 100 jobs but only 2 per address, so the refusal of job 3 can come from the share
    // alone.
    ASSERT_TRUE(worker.start(1, 100, 2));
    worker.holdForTests(true);
    EXPECT_TRUE(worker.submit(std::make_unique<ProbeJob>(probe, 1, "10.0.0.1")));
    EXPECT_TRUE(worker.submit(std::make_unique<ProbeJob>(probe, 2, "10.0.0.1")));
    EXPECT_FALSE(worker.submit(std::make_unique<ProbeJob>(probe, 3, "10.0.0.1")));
    EXPECT_TRUE(worker.submit(std::make_unique<ProbeJob>(probe, 4, "10.0.0.2")));
    worker.holdForTests(false);
    ASSERT_TRUE(runUntilAnswered(worker));
    // Answered and taken: the address has its share again.
    EXPECT_TRUE(worker.submit(std::make_unique<ProbeJob>(probe, 5, "10.0.0.1")));
    EXPECT_TRUE(worker.submit(std::make_unique<ProbeJob>(probe, 6, "10.0.0.1")));
    ASSERT_TRUE(runUntilAnswered(worker));
    EXPECT_EQ(probe.answered, (std::vector<int>{1, 2, 4, 5, 6}));
    worker.stop();
}

TEST(PasswordWorkerThreaded, StopDeletesWhatNoPassTook) {
    QEL_TimeReq::resetForTests();
    Probe probe;
    {
        PasswordWorker worker;
        ASSERT_TRUE(worker.start(2, 8));
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(worker.submit(std::make_unique<ProbeJob>(probe, k)));
        // Some are answered and posted, none taken: no pass runs.
        ASSERT_TRUE(worker.outstanding() == 4);
        worker.stop();
        EXPECT_EQ(worker.outstanding(), 0u);
        EXPECT_FALSE(worker.running());
    }
    EXPECT_TRUE(probe.answered.empty());
    EXPECT_EQ(probe.deleted, 4);
    // Answers already posted are withdrawn too, so no later pass can call into a deleted job.
    EXPECT_EQ(QEL_TimeReq::pendingCount(), 0);
}

}  // namespace
