/*
 * Drives a progress window from outside: start stores the texts and the count and creates the
 * window, and each step moves the bar. Hiding is only a flag, separate from being open, so
 * stepping can go on after Escape.
 */
#include "client/dialogs/LoadingMapDialog.h"

#include <algorithm>

namespace {
enum : int { TITLE = 1023, NAME = 1048 };
}

const DialogTemplate& CdlgLoadingMap::dialogTemplateOf() {
    using namespace ctl_style;
    static const DialogTemplate t = {
        185,
        nullptr,
        238,
        62,
        {"MS Sans Serif", 8},
        123,
        true,
        dlg_colours::ROSE_GREY,
        ColourScheme::Ink,
        {},
        // Edit 1048; label 1023.
        {{"Book Antiqua", 14}, {"Elixir", 14}},
        Placement::FrameworkCentre,
        nullptr,
        {},
        {{TITLE, ControlType::Label, "Loading Map Data", 0, 7, 237, 13, CENTRED, 1},
         {NAME, ControlType::Edit, "", 0, 21, 237, 17, READ_ONLY | CENTRED | NO_BORDER, 0},
         {BAR, ControlType::ProgressBar, "", 9, 39, 215, 14, BORDER}}};
    return t;
}

CdlgLoadingMap::CdlgLoadingMap() : DialogFrame(dialogTemplateOf()) {}

void CdlgLoadingMap::start(int count, const std::string& name, const std::string& title) {
    if (isOpen()) return;
    progressMax = count;
    loadName = name;
    loadTitle = title;
    create();
}

void CdlgLoadingMap::onInitDialog() {
    // The object is reused, so a window hidden during the last download must not begin the next
    // one hidden.
    hidden_ = false;
    ControlState& bar = control(BAR);
    bar.position = 0;
    // Keeps the range within 0 to RANGE_LIMIT: a count of 70000 becomes 65535 and a negative one
    // becomes 0.
    bar.rangeMax = std::clamp(progressMax, 0, RANGE_LIMIT);
    bar.step = 1;
    setInitialFocus(BAR);
}

void CdlgLoadingMap::exchange(bool save) {
    exchangeText(save, TITLE, loadTitle);
    exchangeText(save, NAME, loadName);
}

void CdlgLoadingMap::step() {
    ControlState& bar = control(BAR);
    // With a range of 5, position 4 goes to 5 and further steps leave it there.
    bar.position = std::min(bar.position + bar.step, bar.rangeMax);
    updateData(false);
}

// Does not destroy the window, so until the loader does so a new start is still ignored.
void CdlgLoadingMap::onCancel() {
    hidden_ = true;
    refreshView();
}
