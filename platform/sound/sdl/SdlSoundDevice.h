// The sound device over SDL2 audio (the audio subsystem only; no video). The device opens the
// default output as 16-bit samples, and our mixer (MixBuffer) sums the playing buffers into it
// in SDL's audio callback, on SDL's audio thread. Every buffer's state is guarded by the SDL
// audio-device lock, which SDL also holds around the callback.
//
// Deliberately does not: pick a device by name, capture, follow a device that goes away.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <vector>

#include "platform/sound/MixBuffer.h"

class SdlSoundBuffer;

class SdlSoundDevice : public SoundDevice, private MixLock {
public:
    // The default output at 44.1 kHz stereo (SDL may change the rate); null when the audio
    // subsystem or the device cannot be opened (SDL's reason goes to a diagnostic line).
    static std::unique_ptr<SoundDevice> open();
    ~SdlSoundDevice() override;
    SdlSoundDevice(const SdlSoundDevice&) = delete;
    SdlSoundDevice& operator=(const SdlSoundDevice&) = delete;

    std::unique_ptr<SoundBuffer> createBuffer(const SoundFormat& format, uint32_t bytes) override;

    int outRate() const { return rate_; }
    int outChannels() const { return channels_; }

private:
    friend class SdlSoundBuffer;
    SdlSoundDevice() = default;
    static void SDLCALL audioCallback(void* self, Uint8* stream, int len);
    void lockMix() override { SDL_LockAudioDevice(device_); }
    void unlockMix() override { SDL_UnlockAudioDevice(device_); }
    void forget(SdlSoundBuffer* buffer);

    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    int channels_ = 0;
    std::vector<MixBuffer*> buffers_;  // under the audio-device lock
    std::vector<int32_t> scratch_;     // the callback's own
};
