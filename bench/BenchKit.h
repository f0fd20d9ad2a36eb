// Shared by the benchmark programs: diagnostics that go nowhere while a benchmark runs (printing
// them would be measured too), a temporary folder for the files a benchmark writes, a sender
// that takes every frame and a tick that measures how late the world runs its requests.
#pragma once

#include <stdlib.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"
#include "qel/foundation/MsgSender.h"
#include "qel/foundation/TimeReq.h"
#include "tests/support/Percentile.h"

class QuietDiagnostics {
public:
    QuietDiagnostics() : previous_(setDiagSink(&sink_)) {}
    ~QuietDiagnostics() { setDiagSink(previous_); }
    QuietDiagnostics(const QuietDiagnostics&) = delete;
    QuietDiagnostics& operator=(const QuietDiagnostics&) = delete;

private:
    struct NullSink : DiagSink {
        void write(DiagStream, const std::string&) override {}
    } sink_;
    DiagSink* previous_;
};

// A new folder under /tmp; "/tmp" itself if none can be made.
inline std::string makeBenchFolder() {
    char pattern[] = "/tmp/orrin-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "/tmp";
}

// Takes every frame and counts its bytes, as a connection that is never full.
class NullSender : public MsgSender {
public:
    int send(const unsigned char*, int length) override { return bytes += length, length; }
    int sendTo(const unsigned char*, int length, int) override { return bytes += length, length; }
    int isLeaving() override { return 0; }
    long long bytes = 0;
};

// A request due every 10 ms on the world's queue; how late each one ran.
class LatenessTick : public QEL_Callback {
public:
    static constexpr int PERIOD_MS = 10;
    void start() {
        due_ = tickCount() + PERIOD_MS;
        request_.schedule(QEL_Time::delay(PERIOD_MS), this, 0);
    }
    void stop() { request_.cancel(); }
    void callback(int) override {
        const uint32_t now = tickCount();
        {
            std::lock_guard<std::mutex> lock(m_);
            if (recording_) late_.push_back(static_cast<double>(tickDiff(now, due_)));
        }
        due_ = now + PERIOD_MS;
        request_.schedule(QEL_Time::delay(PERIOD_MS), this, 0);
    }
    std::vector<double> take(bool recordNext) {
        std::lock_guard<std::mutex> lock(m_);
        std::vector<double> out;
        out.swap(late_);
        recording_ = recordNext;
        return out;
    }

private:
    std::mutex m_;
    bool recording_ = false;
    std::vector<double> late_;
    uint32_t due_ = 0;
    QEL_TimeReq request_;
};
