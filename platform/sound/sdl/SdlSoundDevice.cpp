/*
 * Opens SDL's default output and feeds it from the buffers this device has made. createBuffer
 * enters each buffer in a list, the audio callback mixes that list, and a buffer takes itself off
 * it when destroyed, so the device must outlive its buffers. Changes to the list are made under
 * the lock that keeps the callback out.
 */
#include "platform/sound/sdl/SdlSoundDevice.h"

#include <algorithm>

#include "platform/log/Diag.h"

class SdlSoundBuffer : public MixBuffer {
public:
    // The device also goes to MixBuffer as its lock; the friend declaration permits this
    // conversion to a private base.
    SdlSoundBuffer(SdlSoundDevice& device, const SoundFormat& format, uint32_t bytes)
        : MixBuffer(format, bytes, &device), device_(device) {}
    // Runs before the MixBuffer part is destroyed, so the callback no longer has the pointer when
    // the sample data goes.
    ~SdlSoundBuffer() override { device_.forget(this); }

private:
    SdlSoundDevice& device_;
};

std::unique_ptr<SoundDevice> SdlSoundDevice::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        diagErr("Sound: no audio subsystem: %s\n", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlSoundDevice> d(new SdlSoundDevice);
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlSoundDevice::audioCallback;
    want.userdata = d.get();
    // Only the rate may differ from the request, so the callback can count on 16-bit samples.
    d->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (d->device_ == 0) {
        diagErr("Sound: no audio device: %s\n", SDL_GetError());
        // The destructor does nothing while device_ is 0, so the subsystem has to be released
        // here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    d->rate_ = have.freq;
    d->channels_ = have.channels;
    d->scratch_.reserve(static_cast<size_t>(have.samples) * have.channels);
    // SDL opens a device paused: the callback starts only now, after the rate, channels and
    // scratch space are set.
    SDL_PauseAudioDevice(d->device_, 0);
    return d;
}

SdlSoundDevice::~SdlSoundDevice() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<SoundBuffer> SdlSoundDevice::createBuffer(const SoundFormat& format, uint32_t bytes) {
    if (!MixBuffer::isMixable(format) || bytes < format.blockAlign) return nullptr;
    auto b = std::make_unique<SdlSoundBuffer>(*this, format, bytes);
    lockMix();
    buffers_.push_back(b.get());
    unlockMix();
    return b;
}

void SdlSoundDevice::forget(SdlSoundBuffer* buffer) {
    lockMix();
    buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
    unlockMix();
}

void SDLCALL SdlSoundDevice::audioCallback(void* self, Uint8* stream, int len) {
    auto* d = static_cast<SdlSoundDevice*>(self);
    // A frame is two bytes per channel: 4096 bytes of stereo are 1024 frames.
    const uint32_t frames = static_cast<uint32_t>(len) / (2u * d->channels_);
    // SDL holds the audio-device lock around this call.
    mixBuffers(d->buffers_.data(), d->buffers_.size(), reinterpret_cast<int16_t*>(stream), frames,
               static_cast<uint32_t>(d->rate_), d->channels_, d->scratch_);
}
