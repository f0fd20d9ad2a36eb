/*
 * Plays effects from two banks of preallocated buffers, positional loops from buffers found by
 * key, and music through one looping buffer that a timer refills. An effect is found or loaded by
 * loadSound, marked as playing by startEffect, then given its volume and started. Positional
 * sounds take their volume from the listener's distance to their nearest position. Music fills the
 * whole buffer once in primeStream, after which callback keeps overwriting the part already
 * played. Without a device, a readable format file or all its buffers, available_ stays false and
 * the play calls do nothing.
 */
#include "qel/graphics/DSoundEngine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"

namespace {

void defaultMessage(const char* text, const char* caption) {
    diagErr("%s: %s\n", caption, text);
}

std::atomic<SoundMessageHook> messageHook{nullptr};

void showMessage(const char* text, const char* caption) {
    SoundMessageHook h = messageHook.load();
    (h ? h : defaultMessage)(text, caption);
}

// With toDiamondY, turns x and y into the diagonal axes on which attenuate measures distance. The
// two results differ by exactly y: (3, 5) gives 3 + 2 + 1 = 6 here and 3 - 2 = 1 there.
int toDiamondX(int x, int y) {
    return x + (y >> 1) + (y & 1);
}
int toDiamondY(int x, int y) {
    return x - (y >> 1);
}

// 8-bit wave samples are unsigned, so their silence is the midpoint 0x80; wider samples are signed
// and rest at 0.
unsigned char silenceByte(const SoundFormat& f) {
    return f.bitsPerSample == 8 ? 0x80 : 0;
}

// Stops the buffer silenced, so no click is heard, keeps its volume and rewinds it.
void stopQuietly(SoundBuffer& buf) {
    const int volume = buf.volume();
    buf.setVolume(SOUND_VOLUME_MIN);
    buf.stop();
    buf.setVolume(volume);
    buf.setPlayPosition(0);
}

}  // namespace

// Returns the hook that was set before, so a caller can put it back; null brings back
// defaultMessage.
SoundMessageHook setSoundMessageHook(SoundMessageHook hook) {
    return messageHook.exchange(hook);
}

DSoundEngine::DSoundEngine(const char* formatFile, int largeCount, int largeBytes, int smallCount,
                           int smallBytes, int streamTimerId)
    : DSoundEngine(openDefaultSoundDevice(), formatFile, largeCount, largeBytes, smallCount, smallBytes,
                   streamTimerId) {}

DSoundEngine::DSoundEngine(std::unique_ptr<SoundDevice> device, const char* formatFile, int largeCount,
                           int largeBytes, int smallCount, int smallBytes, int streamTimerId)
    : device_(std::move(device)), streamTimerId_(streamTimerId) {
    if (!device_) {
        showMessage("Your sound card could not be found. Orrindel will continure without sound.",
                    "Sound Card  Error");
        return;
    }
    start(formatFile, largeCount, largeBytes, smallCount, smallBytes);
}

void DSoundEngine::start(const char* formatFile, int largeCount, int largeBytes, int smallCount,
                         int smallBytes) {
    // Only the format of this file is used: every buffer is made with it, and later waves are
    // opened against it.
    WaveInfo info;
    FILE* f = openWave(formatFile, info);
    if (!f) {
        diagErr("Sound: the format file %s could not be read; running without sound\n",
                formatFile ? formatFile : "");
        return;
    }
    std::fclose(f);
    format_ = info.format;
    largeBytes_ = static_cast<uint32_t>(std::max(largeBytes, 0));
    smallBytes_ = static_cast<uint32_t>(std::max(smallBytes, 0));
    bool ok = true;
    for (int b : {BANK_LARGE, BANK_SMALL}) {
        const int count = b == BANK_LARGE ? largeCount : smallCount;
        const uint32_t bytes = b == BANK_LARGE ? largeBytes_ : smallBytes_;
        std::vector<SoundChannel>& channels = bank(b);
        channels.resize(static_cast<size_t>(std::max(count, 0)));
        for (SoundChannel& c : channels) {
            c.buffer = device_->createBuffer(format_, bytes);
            ok = ok && c.buffer;
        }
    }
    // Room for two seconds of sound. Refills must come more often than that, since a play position
    // cannot show that a whole lap has gone by.
    streamSize_ = 2 * format_.avgBytesPerSec;
    streamBuffer_ = device_->createBuffer(format_, streamSize_);
    // One missing buffer gives up all of them. So while available_ is true every bank channel and
    // the stream have a buffer, which later code uses without checking.
    if (!ok || !streamBuffer_) {
        diagErr("Sound: sound buffers could not be made; running without sound\n");
        release();
        return;
    }
    streamBuffer_->setVolume(flatVolume(streamVolume_));
    available_ = true;
}

DSoundEngine::~DSoundEngine() {
    release();
}

// Also runs when start fails halfway, when some channels may have no buffer. The keyed list holds
// plain pointers that it owns, so its channels are deleted one by one.
void DSoundEngine::release() {
    streamTimer_.cancel();
    while (!keyed_.isEmpty()) delete static_cast<SoundChannel*>(keyed_.removeHead());
    large_.clear();
    small_.clear();
    streamBuffer_.reset();
    music_.reset();
    available_ = false;
}

int DSoundEngine::channelCount(int b) const {
    return static_cast<int>(b == BANK_LARGE ? large_.size() : b == BANK_SMALL ? small_.size() : 0);
}

// Null for an unknown bank or an index out of range, so startEffect can pass on the -1 of a failed
// loadSound unchecked.
SoundChannel* DSoundEngine::channel(int b, int index) {
    if (b != BANK_LARGE && b != BANK_SMALL) return nullptr;
    std::vector<SoundChannel>& channels = bank(b);
    if (index < 0 || index >= static_cast<int>(channels.size())) return nullptr;
    return &channels[static_cast<size_t>(index)];
}

// A buffer that reaches its end does not clear the playing flag itself, so this must run before
// channels are chosen by that flag. Keyed loops are not looked at.
void DSoundEngine::refreshPlaying() {
    for (int b : {BANK_LARGE, BANK_SMALL})
        for (SoundChannel& c : bank(b))
            if (c.playing && !c.buffer->isPlaying()) c.playing = false;
}

// Prefers a channel that holds nothing, then an idle one, and only then cuts off the one started
// longest ago. The bank must not be empty. Start ticks are compared by signed difference, so
// 0xFFFFFFF0 counts as 32 ms older than 0x10 across the wrap.
int DSoundEngine::pickChannel(std::vector<SoundChannel>& channels) {
    for (size_t i = 0; i < channels.size(); ++i)
        if (!channels[i].loaded) return static_cast<int>(i);
    for (size_t i = 0; i < channels.size(); ++i)
        if (!channels[i].playing) return static_cast<int>(i);
    size_t oldest = 0;
    for (size_t i = 1; i < channels.size(); ++i)
        if (tickDiff(channels[i].startTick, channels[oldest].startTick) < 0) oldest = i;
    channels[oldest].buffer->stop();
    channels[oldest].playing = false;
    return static_cast<int>(oldest);
}

bool DSoundEngine::copyIntoBuffer(SoundChannel& channel, WaveSource& source) {
    SoundBuffer& buf = *channel.buffer;
    stopQuietly(buf);
    SoundSpans spans;
    if (!buf.lock(0, 0, spans)) return false;
    // A source longer than the buffer is cut off at its end; with 600 bytes read into 1000, the
    // last 400 become silence.
    const uint32_t want = std::min(spans.bytes1, source.size());
    const uint32_t got = source.read(spans.part1, want);
    // Only what was really read stays: the rest is silence, never the previous sound.
    std::memset(spans.part1 + got, silenceByte(format_), spans.bytes1 - got);
    buf.unlock(spans);
    return true;
}

// Returns a channel index within bank b, or -1 on failure. While sound is unavailable it gives 0,
// which channel() turns into null because the banks are empty.
int DSoundEngine::loadSound(const char* name, int& b) {
    b = BANK_LARGE;
    if (!available_) return 0;
    if (!name) return -1;
    refreshPlaying();
    for (int k : {BANK_LARGE, BANK_SMALL}) {
        std::vector<SoundChannel>& channels = bank(k);
        for (size_t i = 0; i < channels.size(); ++i) {
            const SoundChannel& c = channels[i];
            // A copy that is still playing is passed over, so the same sound can overlap itself on
            // another channel.
            if (c.loaded && !c.playing && c.name == name) {
                b = k;
                return static_cast<int>(i);
            }
        }
    }
    WaveSource source;
    if (!source.open(name, format_)) return -1;
    // A sound of exactly smallBytes_ still goes to the small bank.
    b = source.size() > smallBytes_ ? BANK_LARGE : BANK_SMALL;
    std::vector<SoundChannel>& channels = bank(b);
    if (channels.empty()) return -1;
    const int index = pickChannel(channels);
    SoundChannel& c = channels[static_cast<size_t>(index)];
    // Cleared before the copy: if that fails, the channel counts as empty and its old name can no
    // longer match the overwritten buffer.
    c.loaded = false;
    if (!copyIntoBuffer(c, source)) return -1;
    c.setName(name);
    c.loaded = true;
    return index;
}

SoundChannel* DSoundEngine::startEffect(const char* name) {
    int b;
    const int index = loadSound(name, b);
    SoundChannel* c = channel(b, index);
    if (!c) return nullptr;
    // A reused channel must not keep the places of its previous effect, or its volume would follow
    // them.
    c->positions.clear();
    if (!c->loaded) return nullptr;
    c->playing = true;
    c->startTick = tickCount();
    return c;
}

void DSoundEngine::play(const char* name) {
    if (!available_) return;
    SoundChannel* c = startEffect(name);
    if (!c) return;
    c->buffer->setVolume(flatVolume(effectsVolume_));
    c->buffer->setPlayPosition(0);
    c->buffer->play(false);
}

void DSoundEngine::playAt(const char* name, int x, int y) {
    if (!available_ || !name || !*name) return;
    SoundChannel* c = startEffect(name);
    if (!c) return;
    // The position must be there before attenuate, which works from the list, and the volume is
    // set before play so the sound does not start at the channel's old one.
    c->addPosition(x, y);
    attenuate(*c);
    c->buffer->setPlayPosition(0);
    c->buffer->play(false);
}

SoundChannel* DSoundEngine::keyedSound(const char* name, int key) {
    if (!available_) return nullptr;
    // A key that already exists wins: its sound is returned whatever name is asked for.
    for (PtrListItem* n = keyed_.first(); n; n = n->next()) {
        auto* c = static_cast<SoundChannel*>(n->getPointer());
        if (c->key == key) return c;
    }
    WaveSource source;
    if (!name || !source.open(name, format_) || source.size() == 0) return nullptr;
    auto c = std::make_unique<SoundChannel>();
    c->buffer = device_->createBuffer(format_, source.size());
    if (!c->buffer || !copyIntoBuffer(*c, source)) return nullptr;
    c->setName(name);
    c->key = key;
    c->loaded = true;
    keyed_.addTail(c.get());
    return c.release();
}

void DSoundEngine::playLoopAt(const char* name, int key, int x, int y) {
    SoundChannel* c = keyedSound(name, key);
    if (!c) return;
    // Several places share the one loop of a key. Each new place only adds a position, and a loop
    // already running gets a new volume but is not restarted.
    if (!c->hasPosition(x, y)) c->addPosition(x, y);
    attenuate(*c);
    if (c->playing) return;
    c->playing = true;
    c->startTick = tickCount();
    c->buffer->setPlayPosition(0);
    c->buffer->play(true);
}

// Gives 100 minus the share of a parabola's sum over 1..range that lies at or below d. For range
// 5, a is 3 and the terms are 0, -3, -4, -3, 0, summing to -10; d = 1 gives 100, d = 2 gives 100 -
// 30 = 70 and d = 3 gives 30. A distance of 0 or less gives 0, like one out of range.
int DSoundEngine::falloffPercent(int d, int range) {
    if (d >= range || d <= 0) return 0;
    const int64_t a = (range + 1) / 2;
    auto t = [a](int64_t i) { return (i - a) * (i - a) - (1 - a) * (1 - a); };
    int64_t all = 0, upTo = 0;
    for (int64_t i = 1; i <= range; ++i) {
        all += t(i);
        if (i <= d) upTo += t(i);
    }
    if (all == 0) return 100;
    return static_cast<int>(100 - (upTo * 100) / all);
}

void DSoundEngine::attenuate(SoundChannel& sound) {
    if (!sound.buffer) return;
    // Starts beyond the range, so a sound with no position, or only distant ones, gets 0 percent.
    int64_t d = 2 * static_cast<int64_t>(range_);
    const int64_t lx = toDiamondX(listenerX_, listenerY_), ly = toDiamondY(listenerX_, listenerY_);
    for (const SoundPosition& p : sound.positions) {
        const double dx = static_cast<double>(lx - toDiamondX(p.x, p.y));
        const double dy = static_cast<double>(ly - toDiamondY(p.x, p.y));
        const int64_t dist = static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
        d = std::min(d, dist);
    }
    // falloffPercent answers 0 for a distance of 0, so a sound right at the listener is treated as
    // 1 away to be heard at its loudest.
    if (d <= 0) d = 1;
    const int p = falloffPercent(static_cast<int>(std::min<int64_t>(d, INT32_MAX)), range_);
    // With 70 percent and an effects volume of 100 this is -(204 - 70 - 100) * 100 = -3400.
    sound.buffer->setVolume(std::max(-(204 - p - effectsVolume_) * 100, SOUND_VOLUME_MIN));
}

void DSoundEngine::applyVolume(SoundChannel& c) {
    if (c.isPositional())
        attenuate(c);
    else
        c.buffer->setVolume(flatVolume(effectsVolume_));
}

void DSoundEngine::setVolume(int v) {
    if (!available_) return;
    effectsVolume_ = std::clamp(v, 0, 100);
    for (int b : {BANK_LARGE, BANK_SMALL})
        for (SoundChannel& c : bank(b))
            if (c.loaded) applyVolume(c);
    // Keyed loops are in neither bank, so this call is what brings them the new volume.
    reattenuateAll();
}

void DSoundEngine::setStreamVolume(int v) {
    if (!available_) return;
    v = std::clamp(v, 0, 100);
    streamBuffer_->setVolume(flatVolume(v));
    streamVolume_ = v;
}

void DSoundEngine::setListener(int x, int y) {
    if (!available_ || (x == listenerX_ && y == listenerY_)) return;
    listenerX_ = x;
    listenerY_ = y;
    reattenuateAll();
}

void DSoundEngine::reattenuateAll() {
    if (!available_) return;
    for (int b : {BANK_LARGE, BANK_SMALL})
        for (SoundChannel& c : bank(b))
            if (c.isPositional()) attenuate(c);
    for (PtrListItem* n = keyed_.first(); n; n = n->next())
        attenuate(*static_cast<SoundChannel*>(n->getPointer()));
}

// Stops the music and the sounds that have a place. Effects started by play have no position and
// are left to finish.
void DSoundEngine::stopAll() {
    if (!available_) return;
    refreshPlaying();
    for (int b : {BANK_LARGE, BANK_SMALL})
        for (SoundChannel& c : bank(b))
            if (c.loaded && c.playing && c.isPositional()) {
                c.buffer->stop();
                c.playing = false;
            }
    for (PtrListItem* n = keyed_.first(); n; n = n->next()) {
        auto* c = static_cast<SoundChannel*>(n->getPointer());
        if (c->loaded && c->playing && c->isPositional()) {
            c->buffer->stop();
            c->playing = false;
            c->positions.clear();  // a later loop of this key starts from the new map's places only
        }
    }
    streamBuffer_->stop();
}

void DSoundEngine::stopChannel(int index, int b) {
    if (!available_) return;
    // A negative index stands for the music, whatever the bank; its timer goes too, so no refill
    // follows.
    if (index < 0) {
        streamBuffer_->stop();
        streamTimer_.cancel();
        return;
    }
    if (SoundChannel* c = channel(b, index)) {
        c->buffer->stop();
        c->playing = false;
    }
}

uint32_t DSoundEngine::musicBytes() const {
    // A wave of 1003 bytes with frames of 4 counts as 1000.
    return music_ ? music_->size() - music_->size() % format_.blockAlign
                  : 0;  // whole frames, so laps stay aligned
}

// Copies the next bytes of the music, starting over at each end. With 1000 bytes of music, 300 of
// them remaining and 500 wanted, it takes 300, rewinds, takes 200 and leaves 800. The music must
// hold at least one whole frame, or the loop would never end; playStream makes sure of that.
bool DSoundEngine::fillStream(unsigned char* to, uint32_t bytes) {
    const uint32_t total = musicBytes();
    while (bytes > 0) {
        if (musicRemaining_ == 0) {
            musicRemaining_ = total;
            if (!music_->seek(0)) return false;
        }
        const uint32_t take = std::min(bytes, musicRemaining_);
        if (music_->read(to, take) != take) return false;
        to += take;
        bytes -= take;
        musicRemaining_ -= take;
    }
    if (musicRemaining_ == 0) {
        musicRemaining_ = total;
        return music_->seek(0);
    }
    return true;
}

void DSoundEngine::primeStream() {
    SoundBuffer& buf = *streamBuffer_;
    stopQuietly(buf);
    streamTimer_.cancel();
    // The whole buffer is filled from its start below, so the first refill is due from offset 0.
    lastPlayPosition_ = 0;
    SoundSpans spans;
    if (!buf.lock(0, 0, spans)) return;
    musicRemaining_ = musicBytes();
    if (!music_->seek(0) || !fillStream(spans.part1, spans.bytes1))
        std::memset(spans.part1, silenceByte(format_), spans.bytes1);
    buf.unlock(spans);
}

void DSoundEngine::playStream(const char* name) {
    if (!available_ || !musicEnabled_) return;
    // Opened apart from music_, which is replaced only once the new wave has proved usable.
    auto source = std::make_unique<WaveSource>();
    if (!source->open(name, format_) || source->size() < format_.blockAlign)
        return;  // the music playing goes on
    music_ = std::move(source);
    streamSize_ = streamBuffer_->size();
    primeStream();
    SoundBuffer& buf = *streamBuffer_;
    const int volume = buf.volume();
    // Muted while it starts, as stopQuietly does for stopping, and then given its volume back.
    buf.setVolume(SOUND_VOLUME_MIN);
    streaming_ = true;
    streamTimer_.schedule(QEL_Time::delay(STREAM_PERIOD_MS), this, streamTimerId_);
    buf.setPlayPosition(0);
    buf.play(true);
    buf.setVolume(volume);
}

void DSoundEngine::callback(int code) {
    if (code != streamTimerId_) return;
    // A request leaves the queue when it fires, so each period must schedule the next. Doing it
    // before the refill keeps the timer running even when the refill fails.
    streamTimer_.schedule(QEL_Time::delay(STREAM_PERIOD_MS), this, streamTimerId_);
    refillStream();
}

void DSoundEngine::refillStream() {
    if (!available_ || !music_) return;
    SoundBuffer& buf = *streamBuffer_;
    const uint32_t playAt = buf.playPosition();
    if (playAt == lastPlayPosition_) return;
    // The bytes played since the last refill. In a buffer of 1000, going from 900 to 100 gives
    // 1000 - 900 + 100 = 200, which wraps round the end and so is filled as two spans.
    const uint32_t length =
        playAt > lastPlayPosition_ ? playAt - lastPlayPosition_ : streamSize_ - lastPlayPosition_ + playAt;
    // fillStream may move both of these before it fails, so they are noted first and must be put
    // back together.
    const uint32_t remaining = musicRemaining_, place = music_->tell();
    SoundSpans spans;
    if (!buf.lock(lastPlayPosition_, length, spans)) return;
    const bool ok = fillStream(spans.part1, spans.bytes1) && fillStream(spans.part2, spans.bytes2);
    buf.unlock(spans);
    if (ok) {
        lastPlayPosition_ = playAt;
        return;
    }
    // The span stays due: the next period refills it from the same place of the music.
    musicRemaining_ = remaining;
    music_->seek(place);
}
