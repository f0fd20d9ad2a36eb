// Diagnostic lines a client can cause. Text that came from outside is escaped and cut before it
// goes into a line (clientText), so that it can neither forge lines nor fill the log; and every
// kind of line a client can trigger passes a gate of its own (DiagGate), which lets a few lines
// a second through and then reports how many it left out.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

// Bytes of escaped client text a line shows at most, before the "..." that marks a cut.
constexpr size_t CLIENT_TEXT_LIMIT = 40;

// The text with every byte outside printable ASCII (control bytes, 0x7f and above) and the
// backslash written as \xNN, cut to at most limit bytes (never inside an escape) with "..."
// after a cut.
std::string clientText(std::string_view text, size_t limit = CLIENT_TEXT_LIMIT);

// One kind of line: at most LINES_PER_WINDOW lines in a window of WINDOW_MS, the rest left out.
// The first line let through after lines were left out is preceded by a line that counts them.
// A gate lives as long as the program (a static per kind); it takes its own lock, so it may be
// shared by threads. Times are tick counts (platform/clock), so a test's fake clock drives it.
class DiagGate {
public:
    static constexpr int LINES_PER_WINDOW = 10;
    static constexpr uint32_t WINDOW_MS = 1000;

    // printf-style to standard output when the gate lets the line through.
    void out(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Whether a line at now may pass; when it does, leftOut gets the lines left out since the
    // last one that passed.
    bool admit(uint32_t now, int& leftOut);

    // Test support: every gate opens again as if no line had passed yet.
    static void reopenAllForTests();

private:
    std::mutex m_;
    uint64_t generation_ = 0;
    bool started_ = false;
    uint32_t windowStart_ = 0;
    int passed_ = 0;
    int leftOut_ = 0;
};
