// The frames of a map's tile downloads, built once per map version and reused for every client:
// a batch of tile records comes out byte for byte the same for each client of a map, so its
// framing and implosion are done once. A cell that really changes drops the batches holding it;
// a new map version (cells changed wholesale) drops them all. World thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "server/world/SharedFrames.h"

class MsgBuffer;

class TileBatchCache {
public:
    using Frame = BuiltFrame;

    TileBatchCache();
    ~TileBatchCache();
    TileBatchCache(const TileBatchCache&) = delete;
    TileBatchCache& operator=(const TileBatchCache&) = delete;

    // The frames that fill makes an empty message buffer send for the batch (from, count) of
    // that map version; fill runs only when the batch is not kept yet.
    const std::vector<Frame>& frames(uint64_t version, int from, int count,
                                     const std::function<void(MsgBuffer&)>& fill);
    // The batches that hold the cell are built anew when next asked for.
    void dropCell(int cell);
    // Batches built so far (each one framed and imploded once).
    uint64_t builds() const { return builds_; }

private:
    struct Batch {
        int from = 0;
        int count = 0;
        std::vector<Frame> frames;
    };
    static constexpr size_t MAX_BATCHES = 512;

    uint64_t version_ = 0;
    std::vector<Batch> batches_;
    uint64_t builds_ = 0;
};
