// The sound engine behind QEL_DSound: two banks of preallocated channels for one-shot effects
// (few large buffers, many small ones; the small bank's buffer size decides where a sound goes),
// keyed looping sounds with buffers of their own, distance attenuation of sounds placed on the
// map relative to a listener, and one music track streamed through a two-second buffer that a
// 250 ms time request (the stream timer) refills from the file.
//
// Threads: every operation, and the stream timer, run on the client's user-interface thread,
// which runs the time-request passes. Only the device's mixer runs elsewhere (see
// platform/sound). Without a device the engine is not available and every operation does nothing.
//
// Volumes are 0..100; buffers play at hundredths of a decibel: (v - 100) x 100 for a sound that
// is not placed, and by distance (attenuate) for one that is.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/SoundDevice.h"
#include "qel/foundation/List.h"
#include "qel/foundation/TimeReq.h"
#include "qel/graphics/SoundChannel.h"
#include "qel/graphics/WaveFile.h"

// Where the "no sound card" message goes: the client installs its message box; the default
// writes a diagnostic line. Null restores the default. Returns the previous hook.
using SoundMessageHook = void (*)(const char* text, const char* caption);
SoundMessageHook setSoundMessageHook(SoundMessageHook hook);

class DSoundEngine : public QEL_Callback {
public:
    static constexpr int BANK_LARGE = 0;
    static constexpr int BANK_SMALL = 1;
    static constexpr int STREAM_PERIOD_MS = 250;

    // On the default device (openDefaultSoundDevice).
    DSoundEngine(const char* formatFile, int largeCount, int largeBytes, int smallCount, int smallBytes,
                 int streamTimerId);
    // On the given device; null means there is none.
    DSoundEngine(std::unique_ptr<SoundDevice> device, const char* formatFile, int largeCount, int largeBytes,
                 int smallCount, int smallBytes, int streamTimerId);
    ~DSoundEngine() override;
    DSoundEngine(const DSoundEngine&) = delete;
    DSoundEngine& operator=(const DSoundEngine&) = delete;

    // The channel index of the sound, its bank through bank; -1 when the file cannot be read,
    // 0 when sound is not available.
    int loadSound(const char* name, int& bank);
    void play(const char* name);
    void playAt(const char* name, int x, int y);
    void playLoopAt(const char* name, int key, int x, int y);
    // The keyed looping sound of key, made from the file when there is none; null when the file
    // does not open or no buffer can be made.
    SoundChannel* keyedSound(const char* name, int key);
    void attenuate(SoundChannel& sound);
    static int falloffPercent(int d, int range);

    void setVolume(int v);
    void setStreamVolume(int v);
    void setListener(int x, int y);
    void reattenuateAll();
    void stopAll();
    // A negative index stops the stream and its timer.
    void stopChannel(int index, int bank);
    void playStream(const char* name);
    void refillStream();

    void callback(int code) override;  // the stream timer

    bool isAvailable() const { return available_; }
    int getVolume() const { return effectsVolume_; }
    int getStreamVolume() const { return streamVolume_; }
    void setMusicEnabled(bool on) { musicEnabled_ = on; }
    bool isStreaming() const { return streaming_; }
    const SoundFormat& format() const { return format_; }
    int channelCount(int bank) const;
    // Null for an index or bank that does not exist.
    SoundChannel* channel(int bank, int index);
    const PtrList& keyedSounds() const { return keyed_; }
    SoundBuffer* streamBuffer() { return streamBuffer_.get(); }

private:
    void start(const char* formatFile, int largeCount, int largeBytes, int smallCount, int smallBytes);
    void release();
    std::vector<SoundChannel>& bank(int b) { return b == BANK_LARGE ? large_ : small_; }
    void refreshPlaying();
    int pickChannel(std::vector<SoundChannel>& channels);
    bool copyIntoBuffer(SoundChannel& channel, WaveSource& source);
    void applyVolume(SoundChannel& channel);
    int flatVolume(int v) const { return (v - 100) * 100; }
    // Loads the sound and marks its channel started; null when there is nothing to play.
    SoundChannel* startEffect(const char* name);
    void primeStream();
    bool fillStream(unsigned char* to, uint32_t bytes);
    uint32_t musicBytes() const;

    std::unique_ptr<SoundDevice> device_;  // first in, last out: the buffers go before it
    int streamTimerId_;
    QEL_TimeReq streamTimer_;
    int effectsVolume_ = 98;
    int streamVolume_ = 50;
    int listenerX_ = 0;
    int listenerY_ = 0;
    int range_ = 35;
    SoundFormat format_;
    uint32_t largeBytes_ = 0;
    uint32_t smallBytes_ = 0;
    std::vector<SoundChannel> large_;
    std::vector<SoundChannel> small_;
    PtrList keyed_;  // of SoundChannel, owned here
    std::unique_ptr<SoundBuffer> streamBuffer_;
    uint32_t streamSize_ = 0;
    std::unique_ptr<WaveSource> music_;
    uint32_t musicRemaining_ = 0;
    uint32_t lastPlayPosition_ = 0;
    bool streaming_ = false;
    bool available_ = false;
    bool musicEnabled_ = true;
};
