// The one-line text entry: a text label that takes the keyboard focus when clicked, shows a "_"
// cursor blinking every 400 ms while focused, takes typed characters (message 258) while the
// text still fits inside its margins, and reports Enter, focus gain and focus loss through
// callbacks. The graphics system passes typed characters to it before the hot-key set while
// neither Alt nor Control is held.
#pragma once

#include "qel/foundation/TimeReq.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"

class QEL_LineEdit : public QEL_TextLabel, public QEL_Callback {
public:
    static constexpr int BLINK_MS = 400;

    ~QEL_LineEdit() override;
    void setCallback(int code, QEL_WidgetCallback function) override;
    void setValue(int code, int value) override;
    // Takes the focus (0 when it already has it).
    int leftButtonDown(int x, int y) override;
    // Unmanaging drops the focus without the unfocus callback.
    void setManaged(bool managed) override;
    void keyEvent(int message, int key, int flags) override;
    void loseFocus() override;
    void takeFocus() override;
    // The blink timer.
    void callback(int code) override;

    bool isCursorShown() const { return cursor_ != 0; }
    bool isBlinking() const { return blink_.isQueued(); }

private:
    QEL_TimeReq blink_;
    int interval_ = BLINK_MS;
    QEL_WidgetCallback enter_ = nullptr;
    QEL_WidgetCallback focus_ = nullptr;
    int focusData_[2] = {0, 0};
    QEL_WidgetCallback unfocus_ = nullptr;
    int unfocusData_[2] = {0, 0};
};
