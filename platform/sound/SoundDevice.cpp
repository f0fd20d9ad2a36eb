/*
 * Derives PCM format fields and keeps one process-wide opener, through which the default device is
 * made.
 */
#include "platform/sound/SoundDevice.h"

#include <atomic>

SoundFormat SoundFormat::pcm(uint32_t rate, uint16_t channels, uint16_t bits) {
    SoundFormat f;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<uint16_t>(channels * (bits / 8));
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

namespace {
std::atomic<SoundDeviceOpener> opener{nullptr};
}

SoundDeviceOpener setSoundDeviceOpener(SoundDeviceOpener o) {
    return opener.exchange(o);
}

std::unique_ptr<SoundDevice> openDefaultSoundDevice() {
    // Loaded once, so the null test and the call see the same opener.
    SoundDeviceOpener o = opener.load();
    return o ? o() : nullptr;
}
