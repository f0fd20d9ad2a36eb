// Diagnostic lines of both programs. Stands in for the printf-and-fflush pairs of the
// original: every line is written and flushed where it happens, with its exact text.
// Tests install a sink to capture what would have been printed.
#pragma once

#include <cstdarg>
#include <string>

enum class DiagStream { Out, Err };

class DiagSink {
public:
    virtual ~DiagSink() = default;
    // Called with the fully formatted text, exactly as it would have been printed.
    virtual void write(DiagStream stream, const std::string& text) = 0;
};

// printf-style, to standard output (or standard error), flushed at once.
void diagOut(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void diagErr(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void diagV(DiagStream stream, const char* fmt, va_list args);

// Replaces where diagnostics go; null restores the standard streams. Returns the previous sink.
// A sink also sees lines written from other threads, so it must be thread-safe.
DiagSink* setDiagSink(DiagSink* sink);
