/*
 * Keeps a flat list of built batches for one map version, searches it linearly by exact start and
 * count, and builds a batch only on a miss.
 */
#include "server/world/TileBatchCache.h"

#include "qel/foundation/MsgBuffer.h"
#include "server/world/SharedFrames.h"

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
    // A full list is emptied whole, not trimmed by one batch.
    if (batches_.size() >= MAX_BATCHES) batches_.clear();
    batches_.push_back({from, count, buildFrames(fill)});
    Batch& batch = batches_.back();
    ++builds_;
    // The reference points into batches_, so a later call that adds or drops batches can end it.
    return batch.frames;
}

void TileBatchCache::dropCell(int cell) {
    std::erase_if(batches_, [cell](const Batch& b) { return cell >= b.from && cell < b.from + b.count; });
}
