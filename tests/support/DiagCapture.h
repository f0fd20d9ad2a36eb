// Captures diagnostic lines while it lives (see platform/log/Diag.h).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"

// Every diagnostic gate starts open again with a new capture, so that a case sees its own lines
// whatever the cases before it printed.
class DiagCapture : public DiagSink {
public:
    DiagCapture() {
        DiagGate::reopenAllForTests();
        previous_ = setDiagSink(this);
    }
    ~DiagCapture() override { setDiagSink(previous_); }
    DiagCapture(const DiagCapture&) = delete;
    DiagCapture& operator=(const DiagCapture&) = delete;

    void write(DiagStream stream, const std::string& text) override;

    // Everything written to standard output (or error), concatenated.
    std::string out() const;
    std::string err() const;
    // Every piece written, in order, to either stream.
    std::vector<std::string> pieces() const;
    bool contains(const std::string& needle) const;
    int count(const std::string& needle) const;
    void clear();

private:
    mutable std::mutex m_;
    std::string out_, err_;
    std::vector<std::string> pieces_;
    DiagSink* previous_;
};
