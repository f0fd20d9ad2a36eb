// Small helpers the widgets share while drawing and sizing themselves.
#pragma once

#include "qel/graphics/GraphicsSystem.h"
#include "qel/graphics/QEL_Color.h"
#include "qel/graphics/QEL_Shape.h"
#include "qel/graphics/QEL_Widget.h"
#include "qel/graphics/widgets/WidgetCodes.h"

// Saves the clip rectangle of a system and puts it back when it goes.
class ClipSave {
public:
    explicit ClipSave(GraphicsSystem& gs) : gs_(gs) { gs_.getClipRect(left_, top_, right_, bottom_); }
    ~ClipSave() { gs_.setClipRect(left_, top_, right_, bottom_); }
    ClipSave(const ClipSave&) = delete;
    ClipSave& operator=(const ClipSave&) = delete;

private:
    GraphicsSystem& gs_;
    int left_, top_, right_, bottom_;
};

// A size-adopting shape setter's first half: a redraw when the shape's size is the widget's,
// else a relayout; then the widget takes the shape's size.
void adoptShapeSize(QEL_Widget& widget, QEL_BaseShape* shape);

// The colour's red, green and blue in 0..255 on the current system, each channel widened to
// the full range (a 5-bit 31 is 255).
void colorChannels(const QEL_Color& color, int& red, int& green, int& blue);
