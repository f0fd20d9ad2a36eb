// A MsgSender that keeps a copy of every frame it is given, for tests of anything that sends
// through a MsgBuffer.
#pragma once

#include <vector>

#include "qel/foundation/MsgSender.h"
#include "tests/support/FrameDecoder.h"

class CapturingSender : public MsgSender {
public:
    struct Sent {
        std::vector<unsigned char> frame;
        bool addressed;  // through sendTo
        int target;
    };

    int send(const unsigned char* frame, int length) override;
    int sendTo(const unsigned char* frame, int length, int target) override;
    int isLeaving() override { return leaving; }

    const std::vector<Sent>& sent() const { return sent_; }
    int frameCount() const { return static_cast<int>(sent_.size()); }
    const std::vector<unsigned char>& frame(int i) const { return sent_.at(static_cast<size_t>(i)).frame; }
    // Frame i split and, when imploded, exploded.
    DecodedFrame decoded(int i) const { return decodeFrame(frame(i)); }
    // The payloads of every frame in order, joined: the message stream as a receiver sees it.
    std::vector<unsigned char> allPayloads() const;
    void clear() { sent_.clear(); }

    int result = 0;   // what send and sendTo return
    int leaving = 0;  // what isLeaving returns

private:
    std::vector<Sent> sent_;
};
