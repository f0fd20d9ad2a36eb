/*
 * Formats a printf-style line into a string, then passes it to the installed sink or, with none
 * installed, writes and flushes it to a standard stream. diagOut and diagErr both go through
 * diagV. One mutex covers the sink pointer and the write.
 */
#include "platform/log/Diag.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex sinkMutex;
DiagSink* currentSink = nullptr;
}  // namespace

void diagV(DiagStream stream, const char* fmt, va_list args) {
    char small[1024];
    va_list copy;
    // The first vsnprintf uses up its list, so it gets the copy and args stays fresh for a second
    // pass.
    va_copy(copy, args);
    int n = vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    std::string text;
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else {
        text.resize(static_cast<size_t>(n) + 1);
        vsnprintf(text.data(), text.size(), fmt, args);
        text.resize(static_cast<size_t>(n));
    }
    // Held through the write, so a sink whose write logs again would deadlock.
    std::lock_guard<std::mutex> lock(sinkMutex);
    if (currentSink) {
        currentSink->write(stream, text);
        return;
    }
    FILE* f = stream == DiagStream::Out ? stdout : stderr;
    fwrite(text.data(), 1, text.size(), f);
    fflush(f);
}

void diagOut(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    diagV(DiagStream::Out, fmt, args);
    va_end(args);
}

void diagErr(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    diagV(DiagStream::Err, fmt, args);
    va_end(args);
}

DiagSink* setDiagSink(DiagSink* sink) {
    std::lock_guard<std::mutex> lock(sinkMutex);
    DiagSink* old = currentSink;
    currentSink = sink;
    return old;
}
