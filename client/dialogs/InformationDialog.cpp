/*
 * Shows a caption and a text in a reusable window: the strings are stored in the dialog, then the
 * window is created and takes its title and edit text from them.
 */
#include "client/dialogs/InformationDialog.h"

namespace {
enum : int { TEXT = 1004 };
}

const DialogTemplate& CdlgInformation::dialogTemplateOf() {
    using namespace ctl_style;
    static const DialogTemplate t = {
        152,
        "Information",
        254,
        122,
        {"MS Sans Serif", 8},
        124,
        true,
        dlg_colours::ROSE_GREY,
        ColourScheme::White,
        {{IDOK, "OK2"}},
        {{"Book Antiqua", 10}},
        Placement::GameWindow,
        nullptr,
        {},
        {{TEXT, ControlType::Edit, "", 7, 6, 238, 82, READ_ONLY | MULTI_LINE | VSCROLL, 0},
         {IDOK, ControlType::PictureButton, "OK", 97, 97, 58, 18}}};
    return t;
}

CdlgInformation::CdlgInformation() : DialogFrame(dialogTemplateOf()) {}

bool CdlgInformation::show(const std::string& caption, const std::string& text) {
    // Tested before the fields are touched, so a dropped notice cannot overwrite the text of the
    // one on screen.
    if (isOpen()) return false;
    infoCaption = caption;
    infoText = text;
    return create();
}

std::optional<ControlColours> CdlgInformation::namedColours(int id, ControlKind kind) const {
    ControlColours c;
    c.brush = BrushKind::Own;
    // The id is tested before the kind because TEXT is itself an edit; the other way round it
    // would get the white text colour meant for the remaining controls.
    if (id == TEXT) {
        c.background = dlg_colours::ROSE_GREY;
        return c;
    }
    // White text on the brush for edits, lists and scroll bars as well.
    if (kind == ControlKind::Edit || kind == ControlKind::ListBox || kind == ControlKind::ScrollBar) {
        c.text = dlg_colours::WHITE;
        return c;
    }
    return std::nullopt;
}

void CdlgInformation::onInitDialog() {
    setTitle(infoCaption);
}

void CdlgInformation::exchange(bool save) {
    exchangeText(save, TEXT, infoText);
}
