// A sound device without sound, for tests: a playing buffer's position moves with the tick
// count (a FakeClock in tests) at its format's byte rate, and each buffer keeps what it played,
// byte for byte, with the volume it played at.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/MixBuffer.h"

class VirtualSoundBuffer : public MixBuffer {
public:
    VirtualSoundBuffer(const SoundFormat& format, uint32_t bytes);

    bool play(bool looping) override;

    // A run of played bytes at one volume.
    struct Run {
        int volume;
        uint32_t bytes;
    };
    // What the buffer has played so far (time is brought up to date first).
    const std::vector<unsigned char>& played();
    const std::vector<Run>& runs();
    int playCount() const { return playCount_; }
    bool looping() const { return looping_; }
    // The buffer's bytes as they are now.
    const std::vector<unsigned char>& contents() const { return data_; }
    void forgetPlayed();

protected:
    void catchUp() override;

private:
    uint32_t lastTick_ = 0;
    uint64_t carry_ = 0;  // frames × 1000 not yet played
    std::vector<unsigned char> played_;
    std::vector<Run> runs_;
    int playCount_ = 0;
};

class VirtualSoundDevice : public SoundDevice {
public:
    std::unique_ptr<SoundBuffer> createBuffer(const SoundFormat& format, uint32_t bytes) override;
    // Every buffer made, in order (the device does not own them).
    const std::vector<VirtualSoundBuffer*>& buffers() const { return buffers_; }
    // Makes the next createBuffer calls fail.
    void failCreates(bool fail) { fail_ = fail; }

private:
    std::vector<VirtualSoundBuffer*> buffers_;
    bool fail_ = false;
};
