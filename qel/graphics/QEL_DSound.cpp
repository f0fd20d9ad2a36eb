/*
 * Hands sound requests by file name, listener positions and volumes to the DSoundEngine this
 * object owns. Both constructors end in the longer one: the shorter opens the default device and
 * delegates, the longer moves the device into a new engine and then applies the music switch.
 * After that each call is a null test and one forward, so no playback state is kept here.
 */
#include "qel/graphics/QEL_DSound.h"

QEL_DSound::QEL_DSound(const char* formatFile, void* window, int largeCount, int largeBytes, int smallCount,
                       int smallBytes, int streamTimerId, int musicEnabled)
    : QEL_DSound(openDefaultSoundDevice(), formatFile, window, largeCount, largeBytes, smallCount, smallBytes,
                 streamTimerId, musicEnabled) {}

// The window parameter is unnamed because nothing here reads it.
QEL_DSound::QEL_DSound(std::unique_ptr<SoundDevice> device, const char* formatFile, void*, int largeCount,
                       int largeBytes, int smallCount, int smallBytes, int streamTimerId, int musicEnabled)
    : engine_(std::make_unique<DSoundEngine>(std::move(device), formatFile, largeCount, largeBytes,
                                             smallCount, smallBytes, streamTimerId)) {
    // Any nonzero value counts as on.
    engine_->setMusicEnabled(musicEnabled != 0);
}

QEL_DSound::~QEL_DSound() = default;

// The engine also fills in a bank number; it is dropped here, and callers get only the returned
// index.
int QEL_DSound::loadSound(const char* name) {
    int bank;
    return engine_ ? engine_->loadSound(name, bank) : 0;
}

void QEL_DSound::play(const char* name) {
    if (engine_) engine_->play(name);
}

void QEL_DSound::playAt(const char* name, int x, int y) {
    if (engine_) engine_->playAt(name, x, y);
}

void QEL_DSound::playLoopAt(const char* name, int key, int x, int y) {
    if (engine_) engine_->playLoopAt(name, key, x, y);
}

void QEL_DSound::playStream(const char* name) {
    if (engine_) engine_->playStream(name);
}

void QEL_DSound::setListener(int x, int y) {
    if (engine_) engine_->setListener(x, y);
}

void QEL_DSound::setVolume(int v) {
    if (engine_) engine_->setVolume(v);
}

void QEL_DSound::setStreamVolume(int v) {
    if (engine_) engine_->setStreamVolume(v);
}

void QEL_DSound::stopAll() {
    if (engine_) engine_->stopAll();
}

int QEL_DSound::getVolume() {
    return engine_ ? engine_->getVolume() : 0;
}

int QEL_DSound::getStreamVolume() {
    return engine_ ? engine_->getStreamVolume() : 0;
}
