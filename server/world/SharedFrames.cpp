/*
 * Captures a message's outgoing frames by running the fill callback on a temporary MsgBuffer whose
 * sender records instead of transmitting. SharedMessage keeps those frames beside the raw payload,
 * and sendTo chooses between them for each recipient by the state of its buffer. sendToEach
 * repeats that choice over a list while prefetching.
 */
#include "server/world/SharedFrames.h"

#include <atomic>
#include <memory>

#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgSender.h"
#include "server/net/ServedClient.h"

namespace {

// Counts SharedMessage constructions; direct buildFrames calls leave it unchanged.
std::atomic<uint64_t> sharedBuilds{0};

// Keeps each frame the builder hands over.
class FrameRecorder : public MsgSender {
public:
    explicit FrameRecorder(std::vector<BuiltFrame>& out) : out_(out) {}
    int send(const unsigned char* frame, int length) override {
        out_.emplace_back(frame, frame + length);
        return 0;
    }
    int sendTo(const unsigned char* frame, int length, int) override { return send(frame, length); }
    int isLeaving() override { return 0; }

private:
    std::vector<BuiltFrame>& out_;
};

}  // namespace

std::vector<BuiltFrame> buildFrames(const std::function<void(MsgBuffer&)>& fill) {
    std::vector<BuiltFrame> frames;
    FrameRecorder recorder(frames);
    auto builder = std::make_unique<MsgBuffer>();
    builder->setSender(&recorder);
    fill(*builder);
    // Flushes what fill left pending, so its last frame reaches the recorder before the vector is
    // returned.
    builder->send();
    return frames;
}

bool takesBuiltFrames(const MsgBuffer& buffer) {
    return buffer.getLength() == 0 && !buffer.isHolding() && buffer.getConnect() == 0 && buffer.getSender();
}

void sendBuiltFrames(MsgBuffer& buffer, const std::vector<BuiltFrame>& frames) {
    MsgSender* sender = buffer.getSender();
    if (!sender) return;
    for (const BuiltFrame& f : frames) sender->send(f.data(), static_cast<int>(f.size()));
}

SharedMessage::SharedMessage(const std::function<void(MsgBuffer&)>& fill) {
    frames_ = buildFrames([&](MsgBuffer& b) {
        fill(b);
        // The payload is copied inside the callback because buildFrames sends the buffer right
        // after it.
        message_.assign(b.payload(), b.payload() + b.getLength());
    });
    sharedBuilds.fetch_add(1);
}

void SharedMessage::sendTo(MsgBuffer& recipient) const {
    if (takesBuiltFrames(recipient)) {
        sendBuiltFrames(recipient, frames_);
        return;
    }
    // An empty message has no first byte, and the length below would become -1.
    if (message_.empty()) return;
    recipient.putByte(message_[0]);
    recipient.pushBytes(message_.data() + 1, static_cast<int>(message_.size()) - 1);
    recipient.send();
}

void SharedMessage::sendToEach(const std::vector<ServedClient*>& recipients) const {
    // The distances stagger the fetches: recipient 12 has its client fetched at i = 0, its
    // connection at i = 4, its queue end at i = 8, and is sent to at i = 12.
    constexpr size_t CLIENTS_AHEAD = 12, CONNECTIONS_AHEAD = 8, QUEUES_AHEAD = 4;
    const size_t n = recipients.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + CLIENTS_AHEAD < n) recipients[i + CLIENTS_AHEAD]->prefetchForSend();
        if (i + CONNECTIONS_AHEAD < n) recipients[i + CONNECTIONS_AHEAD]->prefetchConnection();
        if (i + QUEUES_AHEAD < n) recipients[i + QUEUES_AHEAD]->prefetchQueueEnd();
        sendTo(*recipients[i]->msgBuffer());
    }
}

uint64_t SharedMessage::builds() {
    return sharedBuilds.load();
}
