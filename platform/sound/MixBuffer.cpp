/*
 * Mixes PCM buffers of differing rates and layouts into one 16-bit output. mixBuffers() clears a
 * 32-bit accumulator, lets each buffer add its frames through mixInto() and renderPcm(), and
 * clamps once at the end, so intermediate sums may exceed 16 bits. Callers of MixBuffer change
 * playback state under a Guard, whereas mixInto() takes none and relies on the lock already being
 * held. Sample data reaches a buffer through a staging copy made by lock() and written back by
 * unlock().
 */
#include "platform/sound/MixBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// 22050 Hz into 44100 Hz gives 0x80000000, half a source frame per output frame. A zero rate gives
// 0, for which renderPcm() makes nothing.
uint64_t pcmStep(uint32_t sourceRate, uint32_t outRate) {
    if (outRate == 0) return 0;
    return (static_cast<uint64_t>(sourceRate) << 32) / outRate;
}

int32_t pcmGain(int volume) {
    if (volume <= SOUND_VOLUME_MIN) return 0;
    if (volume >= 0) return 65536;
    // For example, -2000 gives 65536 * 0.1, rounded to 6554.
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
}

namespace {

inline int32_t sampleAt(const unsigned char* frame, int channel, int bits) {
    // Unsigned 8-bit samples centre on 128: 128 becomes 0, 0 becomes -32768 and 255 becomes 32512,
    // the scale of 16-bit samples.
    if (bits == 8) return (static_cast<int32_t>(frame[channel]) - 128) << 8;
    const unsigned char* p = frame + channel * 2;
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace

uint32_t renderPcm(const unsigned char* source, uint32_t sourceFrames, const SoundFormat& format,
                   PcmCursor& cursor, uint64_t step, bool looping, int32_t gain, int32_t* acc,
                   int outChannels, uint32_t frames) {
    if (sourceFrames == 0 || step == 0) return 0;
    const int srcChannels = format.channels;
    const int bits = format.bitsPerSample;
    const uint32_t align = format.blockAlign;
    uint32_t made = 0;
    while (made < frames) {
        if (cursor.frame >= sourceFrames) {
            if (!looping) break;
            // A modulo rather than a reset to 0 keeps the overshoot, so a loop stays in time when
            // the step jumps past the end.
            cursor.frame %= sourceFrames;
        }
        uint32_t nextFrame = cursor.frame + 1;
        // The last frame blends into the first when looping; otherwise it blends with itself, so
        // nothing past the end is read.
        if (nextFrame >= sourceFrames) nextFrame = looping ? 0 : cursor.frame;
        const unsigned char* a = source + static_cast<size_t>(cursor.frame) * align;
        const unsigned char* b = source + static_cast<size_t>(nextFrame) * align;
        // Being 64-bit, t also keeps the product below from overflowing. With samples 100 and 200
        // and t = 32768, the result is 150.
        const int64_t t = cursor.frac >> 16;  // 16-bit interpolation weight
        int32_t v[2];
        for (int c = 0; c < srcChannels; ++c) {
            int32_t s0 = sampleAt(a, c, bits), s1 = sampleAt(b, c, bits);
            v[c] = s0 + static_cast<int32_t>(((s1 - s0) * t) >> 16);
        }
        if (srcChannels == 1) v[1] = v[0];
        int32_t* out = acc + static_cast<size_t>(made) * outChannels;
        if (outChannels == 1) {
            // Stereo to mono takes the mean, which stays within 16 bits.
            int32_t m = srcChannels == 1 ? v[0] : (v[0] + v[1]) / 2;
            out[0] += static_cast<int32_t>((static_cast<int64_t>(m) * gain) >> 16);
        } else {
            out[0] += static_cast<int32_t>((static_cast<int64_t>(v[0]) * gain) >> 16);
            out[1] += static_cast<int32_t>((static_cast<int64_t>(v[1]) * gain) >> 16);
        }
        ++made;
        // Bit 32 of the sum is the carry into the frame number. At fraction 0.5 a step of 1.5
        // gives carry 1 plus whole part 1: two frames on, fraction 0.
        uint64_t pos = (static_cast<uint64_t>(cursor.frac) + (step & 0xFFFFFFFFu));
        cursor.frac = static_cast<uint32_t>(pos);
        cursor.frame += static_cast<uint32_t>(step >> 32) + static_cast<uint32_t>(pos >> 32);
    }
    // A finished one-shot source rests exactly at sourceFrames, which play() and playPosition()
    // recognise as the end.
    if (cursor.frame >= sourceFrames) cursor.frame = looping ? cursor.frame % sourceFrames : sourceFrames;
    return made;
}

void clampPcm16(const int32_t* acc, int16_t* out, size_t samples) {
    for (size_t i = 0; i < samples; ++i) out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
}

// Holds the mix lock, if there is one, for a scope and runs catchUp() under it, so the operation
// that follows sees current state.
class MixBuffer::Guard {
public:
    explicit Guard(MixBuffer& b) : lock_(b.guard_) {
        if (lock_) lock_->lockMix();
        b.catchUp();
    }
    ~Guard() {
        if (lock_) lock_->unlockMix();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    MixLock* lock_;
};

bool MixBuffer::isMixable(const SoundFormat& f) {
    // blockAlign must match because renderPcm() steps by it while sampleAt() finds channels by
    // sample width.
    return f.formatTag == 1 && (f.channels == 1 || f.channels == 2) &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSec > 0 &&
           f.blockAlign == f.channels * (f.bitsPerSample / 8);
}

// The size is cut to whole frames: 1003 bytes of 16-bit stereo become 1000. Silence is 0x80 in
// 8-bit data and 0 in 16-bit. blockAlign must not be 0.
MixBuffer::MixBuffer(const SoundFormat& format, uint32_t bytes, MixLock* guard)
    : format_(format),
      data_(bytes - bytes % format.blockAlign, format.bitsPerSample == 8 ? 0x80 : 0),
      guard_(guard) {}

bool MixBuffer::lock(uint32_t offset, uint32_t length, SoundSpans& spans) {
    const uint32_t total = size();
    if (length == 0) length = total;
    if (locked_ || offset >= total || length > total) return false;
    // Sized before the guard is taken, so the mixer does not wait for an allocation.
    staging_.resize(length);
    // With 1000 bytes in all, offset 900 and length 300 give 100 bytes to the end and 200 from the
    // start.
    const uint32_t first = std::min(length, total - offset);
    {
        Guard g(*this);
        // The present contents are copied in, so bytes the caller leaves alone go back as they
        // were when locked.
        std::memcpy(staging_.data(), data_.data() + offset, first);
        std::memcpy(staging_.data() + first, data_.data(), length - first);
    }
    locked_ = true;
    lockOffset_ = offset;
    lockLength_ = length;
    spans = SoundSpans{};
    spans.part1 = staging_.data();
    spans.bytes1 = first;
    if (first < length) {
        spans.part2 = staging_.data() + first;
        spans.bytes2 = length - first;
    }
    return true;
}

// Uses the offset and length remembered by lock(), not the argument; without an open lock it does
// nothing.
void MixBuffer::unlock(const SoundSpans&) {
    if (!locked_) return;
    const uint32_t first = std::min(lockLength_, size() - lockOffset_);
    Guard g(*this);
    std::memcpy(data_.data() + lockOffset_, staging_.data(), first);
    std::memcpy(data_.data(), staging_.data() + first, lockLength_ - first);
    locked_ = false;
}

bool MixBuffer::play(bool looping) {
    Guard g(*this);
    if (data_.empty()) return false;
    // After stop() playback resumes where it was; only a cursor at the end is rewound.
    if (cursor_.frame >= frameCount()) cursor_ = PcmCursor{};
    playing_ = true;
    looping_ = looping;
    return true;
}

void MixBuffer::stop() {
    Guard g(*this);
    playing_ = false;
}

void MixBuffer::setVolume(int volume) {
    Guard g(*this);
    volume_ = std::clamp(volume, SOUND_VOLUME_MIN, SOUND_VOLUME_MAX);
}

int MixBuffer::volume() {
    Guard g(*this);
    return volume_;
}

uint32_t MixBuffer::playPosition() {
    Guard g(*this);
    uint32_t frame = cursor_.frame >= frameCount() ? 0 : cursor_.frame;
    return frame * format_.blockAlign;
}

void MixBuffer::setPlayPosition(uint32_t offset) {
    Guard g(*this);
    uint32_t frame = offset / format_.blockAlign;
    cursor_.frame = frame < frameCount() ? frame : 0;
    cursor_.frac = 0;
}

bool MixBuffer::isPlaying() {
    Guard g(*this);
    return playing_;
}

void MixBuffer::mixInto(int32_t* acc, uint32_t frames, uint32_t outRate, int outChannels) {
    if (!playing_) return;
    uint32_t made =
        renderPcm(data_.data(), frameCount(), format_, cursor_, pcmStep(format_.samplesPerSec, outRate),
                  looping_, pcmGain(volume_), acc, outChannels, frames);
    // Falling short means a one-shot source ran out, so it stops and rewinds.
    if (made < frames) {
        playing_ = false;
        cursor_ = PcmCursor{};
    }
}

void mixBuffers(MixBuffer* const* buffers, size_t count, int16_t* out, uint32_t frames, uint32_t outRate,
                int outChannels, std::vector<int32_t>& scratch) {
    const size_t samples = static_cast<size_t>(frames) * outChannels;
    // Rendering adds to what is there, so the accumulator must start at zero.
    scratch.assign(samples, 0);
    for (size_t i = 0; i < count; ++i) buffers[i]->mixInto(scratch.data(), frames, outRate, outChannels);
    clampPcm16(scratch.data(), out, samples);
}
