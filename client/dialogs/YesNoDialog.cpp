/*
 * Puts a caller's question in a small dialog and records the answer in yesAnswer as well as in the
 * dialog's result. The caller sets question, which becomes the caption, and questionText, which
 * replaces the label's text, before running it.
 */
#include "client/dialogs/YesNoDialog.h"

namespace {
enum : int { QUESTION = 1010, YES = 1005, NO = 1007 };
}

const DialogTemplate& CDlgYesNo::dialogTemplateOf() {
    using namespace ctl_style;
    static const DialogTemplate t = {
        213,
        "Yes - No",
        245,
        66,
        {"MS Sans Serif", 8},
        123,
        true,
        dlg_colours::ROSE_GREY,
        ColourScheme::White,
        {{YES, "YES1"}, {NO, "NO1"}},
        {{"Book Antiqua", 10}},
        Placement::GameWindow,
        nullptr,
        {},
        {{QUESTION, ControlType::Label, "Do you want to try to disarm this tile?", 0, 4, 245, 16, CENTRED, 0},
         {YES, ControlType::PictureButton, "Yes", 29, 29, 56, 18},
         {NO, ControlType::PictureButton, "No", 146, 28, 56, 18}}};
    return t;
}

CDlgYesNo::CDlgYesNo() : DialogFrame(dialogTemplateOf()) {}

void CDlgYesNo::onInitDialog() {
    setTitle(question);
}

void CDlgYesNo::exchange(bool save) {
    exchangeText(save, QUESTION, questionText);
}

void CDlgYesNo::onCommand(int id) {
    if (id == YES) {
        // Set before the dialog ends, so that the caller finds it once the modal run returns.
        yesAnswer = 1;
        return endDialog(1);
    }
    if (id == NO) {
        yesAnswer = 0;
        return endDialog(0);
    }
    DialogFrame::onCommand(id);
}

void CDlgYesNo::onClose() {
    yesAnswer = 0;
    endDialog(0);
}

void CDlgYesNo::onOk() {
    // IDOK is 1, the same result as Yes, so a caller has to read yesAnswer to tell Enter from Yes.
    endDialog(IDOK);
}
