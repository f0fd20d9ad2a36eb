// The client's sound facade: one instance from start-up to exit; screens, sprites and dialogs
// play sounds through it by file name. Every operation does nothing (or returns 0) when there is
// no engine.
#pragma once

#include <memory>

#include "qel/graphics/DSoundEngine.h"

class QEL_DSound {
public:
    // The window is the client's main view; it is taken for the shape of the call only (the
    // stream timer is a time request on the calling thread). The engine uses the default device.
    QEL_DSound(const char* formatFile, void* window, int largeCount, int largeBytes, int smallCount,
               int smallBytes, int streamTimerId, int musicEnabled);
    // The same on a given device (null: none).
    QEL_DSound(std::unique_ptr<SoundDevice> device, const char* formatFile, void* window, int largeCount,
               int largeBytes, int smallCount, int smallBytes, int streamTimerId, int musicEnabled);
    virtual ~QEL_DSound();
    QEL_DSound(const QEL_DSound&) = delete;
    QEL_DSound& operator=(const QEL_DSound&) = delete;

    // The channel index of the sound; -1 when the file cannot be read, 0 without sound.
    int loadSound(const char* name);
    void play(const char* name);
    void playAt(const char* name, int x, int y);
    void playLoopAt(const char* name, int key, int x, int y);
    void playStream(const char* name);
    void setListener(int x, int y);
    void setVolume(int v);
    void setStreamVolume(int v);
    void stopAll();
    int getVolume();
    int getStreamVolume();
    // No effect: music is silenced through the stream volume and replaced by playStream.
    void stopStream() {}

    DSoundEngine* engine() { return engine_.get(); }

private:
    std::unique_ptr<DSoundEngine> engine_;
};
