// Stands in for the buffer-style sound interface the game was written against: a device hands
// out sound buffers of a given PCM format and size; each buffer is written through lock/unlock,
// played once or looping, stopped, has a volume in hundredths of a decibel (0 is full, -10000
// silent) and a play position in bytes. Two devices: VirtualSoundDevice (tests: the fake clock
// moves the play positions) and SdlSoundDevice (platform/sound/sdl: our own mixer in the SDL2
// audio callback).
//
// Deliberately does not: pan, change the frequency of a buffer, 3-D sound, hardware buffers.
#pragma once

#include <cstdint>
#include <memory>

// A PCM wave format as stored in a RIFF "fmt " chunk.
struct SoundFormat {
    uint16_t formatTag = 1;  // PCM
    uint16_t channels = 1;
    uint32_t samplesPerSec = 22050;
    uint32_t avgBytesPerSec = 44100;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
    uint16_t extraSize = 0;

    // A PCM format with the derived fields filled in.
    static SoundFormat pcm(uint32_t rate, uint16_t channels, uint16_t bits);
    bool sameLayout(const SoundFormat& o) const {
        return channels == o.channels && samplesPerSec == o.samplesPerSec && bitsPerSample == o.bitsPerSample;
    }
};

// What lock gives: one part, or two when the span wraps past the end of the buffer.
struct SoundSpans {
    unsigned char* part1 = nullptr;
    uint32_t bytes1 = 0;
    unsigned char* part2 = nullptr;
    uint32_t bytes2 = 0;
};

constexpr int SOUND_VOLUME_MIN = -10000;
constexpr int SOUND_VOLUME_MAX = 0;

class SoundBuffer {
public:
    virtual ~SoundBuffer() = default;
    virtual uint32_t size() const = 0;
    virtual const SoundFormat& format() const = 0;
    // Gives the bytes from offset on for length bytes (0 = the whole buffer), wrapping to the
    // start. One lock at a time; false when the span does not fit or a lock is open.
    virtual bool lock(uint32_t offset, uint32_t length, SoundSpans& spans) = 0;
    // Ends the open lock; what was written to the spans is now in the buffer.
    virtual void unlock(const SoundSpans& spans) = 0;
    // Plays from the current position; a buffer played once stops at its end.
    virtual bool play(bool looping) = 0;
    virtual void stop() = 0;
    // Hundredths of a decibel, clamped to -10000..0.
    virtual void setVolume(int volume) = 0;
    virtual int volume() = 0;
    virtual uint32_t playPosition() = 0;
    // Byte offset; rounded down to a whole sample frame, beyond the end means 0.
    virtual void setPlayPosition(uint32_t offset) = 0;
    virtual bool isPlaying() = 0;
};

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // Null when the format is not 8- or 16-bit PCM of 1-2 channels or bytes is 0.
    // Every buffer must be gone before its device.
    virtual std::unique_ptr<SoundBuffer> createBuffer(const SoundFormat& format, uint32_t bytes) = 0;
};

// The default device: what the installed opener gives, or null (no sound device) when none is
// installed. The client installs the SDL device's opener at start-up; tests pass their own
// devices. Null restores "none". Returns the previous opener.
using SoundDeviceOpener = std::unique_ptr<SoundDevice> (*)();
SoundDeviceOpener setSoundDeviceOpener(SoundDeviceOpener opener);
std::unique_ptr<SoundDevice> openDefaultSoundDevice();
