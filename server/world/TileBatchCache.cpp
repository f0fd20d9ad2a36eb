#include "server/world/TileBatchCache.h"

#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgSender.h"

namespace {

// Keeps each frame the builder hands over.
class FrameRecorder : public MsgSender {
public:
    explicit FrameRecorder(std::vector<TileBatchCache::Frame>& out) : out_(out) {}
    int send(const unsigned char* frame, int length) override {
        out_.emplace_back(frame, frame + length);
        return 0;
    }
    int sendTo(const unsigned char* frame, int length, int) override { return send(frame, length); }
    int isLeaving() override { return 0; }

private:
    std::vector<TileBatchCache::Frame>& out_;
};

}  // namespace

TileBatchCache::TileBatchCache() = default;
TileBatchCache::~TileBatchCache() = default;

const std::vector<TileBatchCache::Frame>& TileBatchCache::frames(
    uint64_t version, int from, int count, const std::function<void(MsgBuffer&)>& fill) {
    if (version != version_) {
        batches_.clear();
        version_ = version;
    }
    for (const Batch& b : batches_)
        if (b.from == from && b.count == count) return b.frames;
    if (batches_.size() >= MAX_BATCHES) batches_.clear();
    if (!builder_) builder_ = std::make_unique<MsgBuffer>();
    batches_.push_back({from, count, {}});
    Batch& batch = batches_.back();
    FrameRecorder recorder(batch.frames);
    builder_->setSender(&recorder);
    fill(*builder_);
    builder_->send();
    builder_->setSender(nullptr);
    ++builds_;
    return batch.frames;
}
