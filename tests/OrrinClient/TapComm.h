// A client transport with a record: the frames sent through it and the first message type of
// each packet taken from it.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "OrrinClient/ClientComm.h"
#include "tests/support/FrameDecoder.h"

// Wraps another transport, which it owns, and passes calls on to it unchanged, copying outgoing
// frames into sentFrames before they are sent and noting a type for incoming packets after they
// are received.
class Tap : public QEL_ClientComm {
public:
    explicit Tap(std::unique_ptr<QEL_ClientComm> inner) : inner_(std::move(inner)) {}
    int send(const unsigned char* f, int n, int t) override {
        sentFrames.emplace_back(f, f + n);
        return inner_->send(f, n, t);
    }
    int sendDirect(const unsigned char* f, int n) override {
        // Shares one list with send, so the order of both kinds is kept.
        sentFrames.emplace_back(f, f + n);
        return inner_->sendDirect(f, n);
    }
    int receive(unsigned char* buffer, int max) override {
        int n = inner_->receive(buffer, max);
        if (n > 0) {
            DecodedFrame d = decodeFrame(buffer, n);
            // Only the payload's first byte is noted; a frame that fails to decode still reaches
            // the caller but leaves no record.
            if (d.ok && !d.payload.empty()) types.push_back(d.payload[0]);
        }
        return n;
    }
    bool isLost() const override { return inner_->isLost(); }
    void shutdown() override { inner_->shutdown(); }
    int seen(int type) const { return static_cast<int>(std::count(types.begin(), types.end(), type)); }
    std::vector<int> types;
    std::vector<std::vector<unsigned char>> sentFrames;

private:
    std::unique_ptr<QEL_ClientComm> inner_;
};
