/*
 * Escapes and shortens outside text, and limits how often one kind of line is printed.
 * DiagGate::out asks admit with the current tick; admit starts a new window when needed, then
 * either counts the line as passed or adds it to the left-out total. A shared generation number
 * makes a gate reset itself at its next admit.
 */
#include "platform/log/DiagGate.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"

namespace {
// Bumped by reopenAllForTests; a gate of an older generation starts afresh.
std::atomic<uint64_t> gateGeneration{0};
constexpr std::string_view CUT_MARK = "...";
}  // namespace

std::string clientText(std::string_view text, size_t limit) {
    std::string out;
    out.reserve(text.size() < limit ? text.size() : limit + CUT_MARK.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        char piece[5] = {static_cast<char>(b), 0};
        size_t n = 1;
        if (b < 0x20 || b >= 0x7f || b == '\\') {
            std::snprintf(piece, sizeof piece, "\\x%02x", b);
            n = 4;
        }
        // Tested before appending, so an escape goes in whole or not at all: with limit 40 and 39
        // bytes written, a newline needs 4 more and gives "..." instead.
        if (out.size() + n > limit) {
            out += CUT_MARK;
            break;
        }
        out.append(piece, n);
    }
    return out;
}

bool DiagGate::admit(uint32_t now, int& leftOut) {
    std::lock_guard<std::mutex> lock(m_);
    const uint64_t generation = gateGeneration.load(std::memory_order_relaxed);
    if (generation_ != generation) {
        generation_ = generation;
        started_ = false;
        leftOut_ = 0;
    }
    // A tick before the window's start also opens a new window, so a clock set back can't keep the
    // gate shut.
    if (!started_ || tickDiff(now, windowStart_) >= static_cast<int32_t>(WINDOW_MS) ||
        tickDiff(now, windowStart_) < 0) {
        started_ = true;
        windowStart_ = now;
        passed_ = 0;
    }
    if (passed_ >= LINES_PER_WINDOW) {
        ++leftOut_;
        return false;
    }
    ++passed_;
    leftOut = leftOut_;
    leftOut_ = 0;
    return true;
}

void DiagGate::out(const char* fmt, ...) {
    int leftOut = 0;
    if (!admit(tickCount(), leftOut)) return;
    if (leftOut > 0) diagOut("%d lines like the next were left out\n", leftOut);
    va_list args;
    va_start(args, fmt);
    diagV(DiagStream::Out, fmt, args);
    va_end(args);
}

void DiagGate::reopenAllForTests() {
    gateGeneration.fetch_add(1, std::memory_order_relaxed);
}
