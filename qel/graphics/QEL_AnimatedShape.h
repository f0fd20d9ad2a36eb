// An animation over a fixed number of frames (shapes of a table, or owned copies after
// copyFrames). It steps one frame per draw (per-draw mode) or on its own time request (timer
// mode); each step tells the shape's observers so the sprites and map views showing it redraw.
// A cycle callback fires once at the first quarter of the next cycle (at the half or the wrap
// for animations of fewer than four frames); a frame callback fires once on reaching its frame.
#pragma once

#include <vector>

#include "qel/foundation/TimeReq.h"
#include "qel/graphics/QEL_Shape.h"

class QEL_BaseTable;

class QEL_AnimatedShape : public QEL_BaseShape, public QEL_Callback {
public:
    // A count of 0 is a consistency failure.
    explicit QEL_AnimatedShape(int frameCount);
    // Shares other's frames (not owned); the copy is stopped with an idle time request.
    QEL_AnimatedShape(const QEL_AnimatedShape& other);
    QEL_AnimatedShape& operator=(const QEL_AnimatedShape&) = delete;
    ~QEL_AnimatedShape() override;

    void reset(int frameCount);
    void setFrame(int i, QEL_BaseShape* shape);
    void setFramesFromTable(QEL_BaseTable* table, int start);
    void setFramesFrom(const QEL_AnimatedShape& other);
    void setCurrentFrame(int i);
    void setFrameTime(int ms);
    void setPerDrawMode();
    void start(int random);
    void stop();
    void nextFrame();
    void setCycleCallback(QEL_Callback* callback) { cycleCallback_ = callback; }
    void setFrameCallback(QEL_Callback* callback, int index) {
        frameCallback_ = callback;
        frameCallbackIndex_ = index;
    }
    void setPalette(PaletteEntry* palette);
    void copyFrames();
    void setOneShot(int flag) { oneShot_ = flag; }

    QEL_BaseShape* getFrame(int i) const;
    int getFrameCount() const { return count_; }
    int isOneShot() const { return oneShot_; }
    int getIndex() const { return index_; }
    QEL_BaseShape* getCurrentFrame() const { return current_; }
    bool isStopped() const { return stopped_ != 0; }
    bool isPerDrawMode() const { return perDraw_ != 0; }

    int getWidth() override { return current_ ? current_->getWidth() : 0; }
    int getHeight() override { return current_ ? current_->getHeight() : 0; }
    void drawOpaque(int x, int y) override { draw(x, y); }
    void draw(int x, int y) override;
    void drawScaled(int x1, int y1, int x2, int y2) override;
    int hasTransparency() override;
    QEL_Color getTransparentColor() override;
    PaletteEntry* getPalette() override { return current_ ? current_->getPalette() : nullptr; }
    int isTransparentAt(int x, int y) override { return current_ ? current_->isTransparentAt(x, y) : 0; }
    void getBounds(int& left, int& top, int& right, int& bottom) override;

    // The time request fired.
    void callback(int code) override;

private:
    void deleteOwnedFrames();
    void fireCycle();
    bool compareFrames(const std::vector<QEL_BaseShape*>& others);

    int count_;
    int index_ = 0;
    QEL_BaseShape* current_ = nullptr;
    std::vector<QEL_BaseShape*> frames_;
    std::vector<bool> owned_;  // per frame: a copy this animation made
    int perDraw_ = 1;
    int oneShot_ = 0;
    QEL_TimeReq timeReq_;
    int interval_ = 0;
    int stopped_ = 1;
    QEL_Callback* cycleCallback_ = nullptr;
    QEL_Callback* frameCallback_ = nullptr;
    int frameCallbackIndex_ = 0;
};
