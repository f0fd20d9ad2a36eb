// Shared by the benchmark programs: diagnostics that go nowhere while a benchmark runs (printing
// them would be measured too), a temporary folder for the files a benchmark writes, and a
// sender that takes every frame.
#pragma once

#include <stdlib.h>

#include <string>

#include "platform/log/Diag.h"
#include "qel/foundation/MsgSender.h"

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
