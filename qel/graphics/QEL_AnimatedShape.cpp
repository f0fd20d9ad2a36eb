/*
 * Plays a sequence of frames, with index_ as the position and current_ as the shape that drawing
 * and size queries use. nextFrame does the stepping for both modes: draw and drawScaled call it
 * after painting in per-draw mode, and callback calls it when the time request fires, then
 * notifies observers and schedules the next tick. Both modes step only while stopped_ is zero, so
 * a new animation needs start first. Frames are borrowed pointers unless owned_ marks them as
 * copies made by copyFrames, and only those are deleted here.
 */
#include "qel/graphics/QEL_AnimatedShape.h"

#include "platform/log/Diag.h"
#include "qel/foundation/Random.h"
#include "qel/graphics/Consistency.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/QEL_BaseTable.h"
#include "qel/graphics/QEL_HollowShape.h"

QEL_AnimatedShape::QEL_AnimatedShape(int frameCount) : count_(frameCount) {
    if (frameCount <= 0) consistencyFailure("animated shape with no frames");
    frames_.assign(static_cast<size_t>(count_), nullptr);
    owned_.assign(frames_.size(), false);
}

// owned_ is all false, so only the source deletes its copies; this object must not use such frames
// after the source has deleted them.
QEL_AnimatedShape::QEL_AnimatedShape(const QEL_AnimatedShape& other)
    : QEL_BaseShape(other),
      QEL_Callback(),
      count_(other.count_),
      index_(other.index_),
      current_(other.current_),
      frames_(other.frames_),
      owned_(other.frames_.size(), false),
      perDraw_(other.perDraw_),
      oneShot_(other.oneShot_),
      interval_(other.interval_),
      stopped_(1),
      cycleCallback_(other.cycleCallback_),
      frameCallback_(other.frameCallback_),
      frameCallbackIndex_(other.frameCallbackIndex_) {}

QEL_AnimatedShape::~QEL_AnimatedShape() {
    announceGone();
    timeReq_.cancel();
    deleteOwnedFrames();
}

// current_ is cleared when it points at a frame about to go. Borrowed frames keep their slots.
void QEL_AnimatedShape::deleteOwnedFrames() {
    for (size_t i = 0; i < frames_.size(); ++i)
        if (owned_[i]) {
            if (current_ == frames_[i]) current_ = nullptr;
            delete frames_[i];
            frames_[i] = nullptr;
            owned_[i] = false;
        }
}

// Returns to a stopped, per-draw animation at index 0 with empty slots. The interval, the one-shot
// flag and the callbacks are kept.
void QEL_AnimatedShape::reset(int frameCount) {
    index_ = 0;
    perDraw_ = 1;
    timeReq_.cancel();
    stopped_ = 1;
    current_ = nullptr;
    setGraphicsSystem(0);
    deleteOwnedFrames();
    if (frameCount != count_) {
        if (frameCount <= 0) consistencyFailure("animated shape with no frames");
        count_ = frameCount;
    }
    frames_.assign(static_cast<size_t>(count_), nullptr);
    owned_.assign(frames_.size(), false);
}

void QEL_AnimatedShape::setFrame(int i, QEL_BaseShape* shape) {
    if (i < 0 || i >= count_) return;
    // A placeholder is replaced by the shape it stands for, so the slot holds the real one, or
    // null if it resolves to none.
    if (auto* hollow = dynamic_cast<QEL_HollowShape*>(shape)) shape = hollow->resolve();
    if (owned_[static_cast<size_t>(i)] && frames_[static_cast<size_t>(i)] != shape) {
        delete frames_[static_cast<size_t>(i)];
        owned_[static_cast<size_t>(i)] = false;
    }
    frames_[static_cast<size_t>(i)] = shape;
    if (i == index_) current_ = shape;
}

// Tells the callers whether there is anything to do: true when every slot already holds the same
// pointer, false when none does. A mix, such as three of four, is a consistency failure. Two null
// entries count as equal, and others must have at least as many entries as frames_.
bool QEL_AnimatedShape::compareFrames(const std::vector<QEL_BaseShape*>& others) {
    size_t equal = 0;
    for (size_t j = 0; j < frames_.size(); ++j)
        if (frames_[j] == others[j]) ++equal;
    if (equal == frames_.size()) return true;
    if (equal != 0) consistencyFailure("animation frames match their source only in part");
    return false;
}

void QEL_AnimatedShape::setFramesFromTable(QEL_BaseTable* table, int start) {
    if (!table) return;
    std::vector<QEL_BaseShape*> shapes(frames_.size());
    // Frame j takes entry start + j: four frames from start 10 use entries 10 to 13.
    for (size_t j = 0; j < shapes.size(); ++j) shapes[j] = table->getShape(start + static_cast<int>(j));
    if (compareFrames(shapes)) return;
    deleteOwnedFrames();
    for (size_t j = 0; j < shapes.size(); ++j) setFrame(static_cast<int>(j), shapes[j]);
}

void QEL_AnimatedShape::setFramesFrom(const QEL_AnimatedShape& other) {
    if (other.count_ != count_) consistencyFailure("animations with different frame counts");
    if (compareFrames(other.frames_)) return;
    deleteOwnedFrames();
    for (size_t j = 0; j < frames_.size(); ++j) setFrame(static_cast<int>(j), other.frames_[j]);
    oneShot_ = other.oneShot_;
}

void QEL_AnimatedShape::setCurrentFrame(int i) {
    if (i < 0 || i >= count_) return;
    index_ = i;
    current_ = frames_[static_cast<size_t>(i)];
}

// Switches to timer mode. While stopped, a positive time is only stored and start schedules it;
// zero or less also stops the animation.
void QEL_AnimatedShape::setFrameTime(int ms) {
    perDraw_ = 0;
    interval_ = ms;
    if (ms > 0) {
        if (!stopped_) timeReq_.schedule(QEL_Time::delay(interval_), this, 0);
    } else {
        timeReq_.cancel();
        stopped_ = 1;
    }
}

void QEL_AnimatedShape::setPerDrawMode() {
    perDraw_ = 1;
    timeReq_.cancel();
}

void QEL_AnimatedShape::start(int random) {
    if (!stopped_) return;
    if (random) {
        index_ = QEL_Random::range(0, count_ - 1);
        if (index_ >= count_ || index_ < 0) index_ = 0;
    }
    // A one-shot already on its last frame stays stopped; it must be moved back, for instance by
    // setCurrentFrame, before it can run again.
    if (oneShot_ && index_ == count_ - 1) return;
    if (!perDraw_ && interval_ > 0) timeReq_.schedule(QEL_Time::delay(interval_), this, 0);
    stopped_ = 0;
}

void QEL_AnimatedShape::stop() {
    if (stopped_) return;
    if (!perDraw_) timeReq_.cancel();
    stopped_ = 1;
}

void QEL_AnimatedShape::fireCycle() {
    if (QEL_Callback* cb = cycleCallback_) {
        // Cleared before the call, so a callback that registers a new one does not have it wiped
        // afterwards.
        cycleCallback_ = nullptr;
        cb->callback(0);
    }
}

void QEL_AnimatedShape::nextFrame() {
    if (count_ == 0 || frames_.empty()) return;
    if (oneShot_ && index_ == count_ - 1) {
        fireCycle();
        stop();
        return;
    }
    ++index_;
    // With eight frames the checks hit at index 2, at 4 and at the wrap; the first one reached
    // uses up the callback. With two frames the quarter is 0, which the incremented index never
    // equals, so the half at index 1 fires.
    if (index_ == count_ / 4) fireCycle();
    if (index_ == count_ / 2) fireCycle();
    if (index_ >= count_) {
        fireCycle();
        index_ = 0;
    }
    // Comes after the wrap, so a callback on frame 0 can fire. While it runs, index_ is already
    // the new frame but current_ is still the old one.
    if (frameCallback_ && frameCallbackIndex_ == index_) {
        QEL_Callback* cb = frameCallback_;
        frameCallback_ = nullptr;
        cb->callback(0);
    }
    current_ = frames_[static_cast<size_t>(index_)];
    if (auto* hollow = dynamic_cast<QEL_HollowShape*>(current_)) {
        current_ = hollow->resolve();
        if (!current_) diagOut("ERROR - Hollow shape - frame in animation is zero!!!\n");
    }
}

void QEL_AnimatedShape::callback(int) {
    nextFrame();
    notify();
    // Scheduling comes last, so a stop made by nextFrame, a callback or an observer ends the chain
    // of ticks.
    if (!stopped_ && interval_ > 0) timeReq_.schedule(QEL_Time::delay(interval_), this, 0);
}

// Acts on borrowed pictures too, which changes them for their other users; copyFrames beforehand
// gives this animation its own.
void QEL_AnimatedShape::setPalette(PaletteEntry* palette) {
    for (QEL_BaseShape* f : frames_)
        if (auto* s = dynamic_cast<MGL_Shape*>(f)) s->setPalette(palette);
}

void QEL_AnimatedShape::copyFrames() {
    for (size_t i = 0; i < frames_.size(); ++i) {
        QEL_BaseShape* f = frames_[i];
        MGL_Shape* picture = dynamic_cast<MGL_Shape*>(f);
        if (auto* hollow = dynamic_cast<QEL_HollowShape*>(f)) {
            QEL_Shape* resolved = hollow->resolve();
            picture = dynamic_cast<MGL_Shape*>(resolved);
            if (!picture) consistencyFailure("placeholder frame that is no picture");
        }
        if (!picture) continue;  // other kinds stay shared, not owned
        // Copied before the old frame is deleted, since picture may be that very frame when
        // copyFrames runs a second time.
        auto* copy = new MGL_Shape(*picture);
        if (current_ == f) current_ = copy;
        if (owned_[i]) delete f;
        frames_[i] = copy;
        owned_[i] = true;
    }
}

QEL_BaseShape* QEL_AnimatedShape::getFrame(int i) const {
    return i >= 0 && i < count_ ? frames_[static_cast<size_t>(i)] : nullptr;
}

void QEL_AnimatedShape::draw(int x, int y) {
    setGraphicsSystem(0);
    if (!current_) return;
    if (!current_->hasTransparency()) diagOut("animated shape doesn't have transparency\n");
    current_->draw(x, y);
    // Stepping after painting means the first draw shows the current frame. Each draw counts as a
    // step, so drawing twice in one refresh advances two frames.
    if (perDraw_ && !stopped_) nextFrame();
}

void QEL_AnimatedShape::drawScaled(int x1, int y1, int x2, int y2) {
    if (!current_) return;
    current_->drawScaled(x1, y1, x2, y2);
    if (perDraw_ && !stopped_) nextFrame();
}

int QEL_AnimatedShape::hasTransparency() {
    // Asks the first frame rather than the current one, so the answer does not depend on the
    // position.
    return frames_.empty() || !frames_[0] ? 0 : frames_[0]->hasTransparency();
}

QEL_Color QEL_AnimatedShape::getTransparentColor() {
    return current_ ? current_->getTransparentColor() : QEL_Color(0);
}

void QEL_AnimatedShape::getBounds(int& left, int& top, int& right, int& bottom) {
    // Without a current frame the four outputs are left as the caller set them.
    if (current_) current_->getBounds(left, top, right, bottom);
}
