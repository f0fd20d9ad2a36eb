// For fuzz harnesses: diagnostics of rejected inputs go nowhere, so that printing them does
// not slow the fuzzer or drown its own output. Call at the start of every input.
#pragma once

#include <string>

#include "platform/log/Diag.h"

inline void quietDiagnostics() {
    struct NullSink : DiagSink {
        void write(DiagStream, const std::string&) override {}
    };
    static NullSink sink;
    static bool installed = (setDiagSink(&sink), true);
    (void)installed;
}
