/*
 * Plays buffers against the tick count instead of a sound card. A buffer moves when catchUp runs:
 * the ticks since the previous run become whole frames, which are copied from the buffer's data to
 * a record while the cursor advances. The record's readers bring the time up to date first, so
 * they see playback as of now.
 */
#include "platform/sound/VirtualSoundDevice.h"

#include <algorithm>

#include "platform/clock/Clock.h"

VirtualSoundBuffer::VirtualSoundBuffer(const SoundFormat& format, uint32_t bytes)
    : MixBuffer(format, bytes, nullptr) {}

bool VirtualSoundBuffer::play(bool looping) {
    // Asking also moves lastTick_ up to now, so time spent stopped is not played as sound.
    bool wasPlaying = isPlaying();
    if (!MixBuffer::play(looping)) return false;
    // A fresh start drops the old fraction of a frame; a buffer that was already playing keeps it
    // and stays on time.
    if (!wasPlaying) carry_ = 0;
    ++playCount_;
    return true;
}

void VirtualSoundBuffer::catchUp() {
    uint32_t now = tickCount();
    int32_t elapsed = tickDiff(now, lastTick_);
    lastTick_ = now;
    if (!playing_ || elapsed <= 0) return;
    // The remainder is kept so that short steps lose nothing: at 22050 samples per second, 3 ms
    // add 66150, which plays 66 frames and leaves 150.
    carry_ += static_cast<uint64_t>(elapsed) * format_.samplesPerSec;
    uint64_t frames = carry_ / 1000;
    carry_ %= 1000;
    const uint32_t total = frameCount();
    const uint32_t align = format_.blockAlign;
    // Each pass stops at the buffer's end. With 100 frames in all, the cursor at 90 and 25 due, a
    // looping buffer plays 10 and then 15; one that does not loop plays 10 and stops.
    while (frames > 0 && playing_) {
        uint32_t run = static_cast<uint32_t>(std::min<uint64_t>(frames, total - cursor_.frame));
        const unsigned char* from = data_.data() + static_cast<size_t>(cursor_.frame) * align;
        played_.insert(played_.end(), from, from + static_cast<size_t>(run) * align);
        if (!runs_.empty() && runs_.back().volume == volume_)
            runs_.back().bytes += run * align;
        else
            runs_.push_back(Run{volume_, run * align});
        frames -= run;
        cursor_.frame += run;
        if (cursor_.frame >= total) {
            cursor_.frame = 0;
            if (!looping_) playing_ = false;
        }
    }
}

const std::vector<unsigned char>& VirtualSoundBuffer::played() {
    isPlaying();  // brings time up to date
    return played_;
}

const std::vector<VirtualSoundBuffer::Run>& VirtualSoundBuffer::runs() {
    isPlaying();
    return runs_;
}

void VirtualSoundBuffer::forgetPlayed() {
    isPlaying();
    played_.clear();
    runs_.clear();
}

std::unique_ptr<SoundBuffer> VirtualSoundDevice::createBuffer(const SoundFormat& format, uint32_t bytes) {
    if (fail_ || !MixBuffer::isMixable(format) || bytes < format.blockAlign) return nullptr;
    auto b = std::make_unique<VirtualSoundBuffer>(format, bytes);
    buffers_.push_back(b.get());
    return b;
}
