// The memory sound buffer both devices share, and the mixer that sums playing buffers into a
// device's output. A buffer's state is guarded by its device's MixLock (the SDL audio-device
// lock; none for the virtual device). lock() gives a copy of the span to write into, and unlock()
// copies it back under the guard, so the mixer never waits while a caller fills a span from disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sound/SoundDevice.h"

class MixLock {
public:
    virtual ~MixLock() = default;
    virtual void lockMix() = 0;
    virtual void unlockMix() = 0;
};

// Where a source is being read: a frame and a 32-bit fraction of the next one.
struct PcmCursor {
    uint32_t frame = 0;
    uint32_t frac = 0;
};

// Source frames per output frame, as a 32.32 fixed-point step.
uint64_t pcmStep(uint32_t sourceRate, uint32_t outRate);
// The linear gain of a volume in hundredths of a decibel, 10^(mB / 2000), in 16.16 fixed point;
// -10000 and below give 0.
int32_t pcmGain(int volume);

// Adds up to `frames` output frames of the source (8-bit unsigned or 16-bit signed PCM, 1-2
// channels, linearly interpolated) times gain into acc (outChannels interleaved), advancing the
// cursor. A looping source wraps; any other stops at its end. Returns the output frames made.
uint32_t renderPcm(const unsigned char* source, uint32_t sourceFrames, const SoundFormat& format,
                   PcmCursor& cursor, uint64_t step, bool looping, int32_t gain, int32_t* acc,
                   int outChannels, uint32_t frames);

// acc clamped into 16-bit samples.
void clampPcm16(const int32_t* acc, int16_t* out, size_t samples);

class MixBuffer : public SoundBuffer {
public:
    MixBuffer(const SoundFormat& format, uint32_t bytes, MixLock* guard);

    uint32_t size() const override { return static_cast<uint32_t>(data_.size()); }
    const SoundFormat& format() const override { return format_; }
    bool lock(uint32_t offset, uint32_t length, SoundSpans& spans) override;
    void unlock(const SoundSpans& spans) override;
    bool play(bool looping) override;
    void stop() override;
    void setVolume(int volume) override;
    int volume() override;
    uint32_t playPosition() override;
    void setPlayPosition(uint32_t offset) override;
    bool isPlaying() override;

    // The mixer's side, guard held: adds this buffer's next frames into acc and advances.
    void mixInto(int32_t* acc, uint32_t frames, uint32_t outRate, int outChannels);

    // Whether a format is one the mixer reads.
    static bool isMixable(const SoundFormat& format);

protected:
    // Called with the guard held before every operation (the virtual device moves time here).
    virtual void catchUp() {}
    uint32_t frameCount() const { return static_cast<uint32_t>(data_.size() / format_.blockAlign); }

    SoundFormat format_;
    std::vector<unsigned char> data_;
    PcmCursor cursor_;
    bool playing_ = false;
    bool looping_ = false;
    int volume_ = 0;

private:
    class Guard;
    MixLock* guard_;
    std::vector<unsigned char> staging_;
    uint32_t lockOffset_ = 0;
    uint32_t lockLength_ = 0;
    bool locked_ = false;
};

// Sums the playing buffers into out (frames × outChannels samples), clamped; scratch is reused.
void mixBuffers(MixBuffer* const* buffers, size_t count, int16_t* out, uint32_t frames, uint32_t outRate,
                int outChannels, std::vector<int32_t>& scratch);
