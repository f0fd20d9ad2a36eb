// Shared by the benchmark programs: diagnostics that go nowhere while a benchmark runs (printing
// them would be measured too), and a temporary folder for the files a benchmark writes.
#pragma once

#include <stdlib.h>

#include <string>

#include "platform/log/Diag.h"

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
