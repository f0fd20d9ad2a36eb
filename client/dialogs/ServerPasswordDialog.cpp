/*
 * Asks for a password in a dialog and settles it with one press of OK: the controls are copied
 * into the members, the answer is compared with serverPassword, and the result goes into the
 * caption before the dialog ends. The caller has to set serverPassword before OK can be pressed,
 * since an empty one matches an empty answer.
 */
#include "client/dialogs/ServerPasswordDialog.h"

#include <strings.h>

namespace {
enum : int { PROMPT = 1017, ANSWER = 1004, OK_BUTTON = 1003, CANCEL_BUTTON = 1006 };
constexpr int VERDICT_MS = 1000;

// Letters compared without their case (the ASCII ones, as the C locale does).
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    // The sizes are compared first because strncasecmp looks at a.size() letters only: "orc"
    // against "Orchid" would otherwise match.
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}
}  // namespace

const DialogTemplate& DLGServerPass::dialogTemplateOf() {
    using namespace ctl_style;
    static const DialogTemplate t = {
        202,
        "Server Password",
        236,
        114,
        {"MS Sans Serif", 8},
        123,
        true,
        dlg_colours::ROSE_GREY,
        ColourScheme::White,
        {{OK_BUTTON, "OK1", true}, {CANCEL_BUTTON, "CANCEL1", true}},
        {{"Elixir", 12}},
        Placement::FrameworkCentre,
        nullptr,
        {},
        {{PROMPT, ControlType::Label, "Static", 14, 12, 201, 10, CENTRED, 0},
         {ANSWER, ControlType::Edit, "", 22, 33, 186, 14, AUTO_SCROLL | PASSWORD},
         {OK_BUTTON, ControlType::PictureButton, "OK", 44, 71, 56, 18},
         {CANCEL_BUTTON, ControlType::PictureButton, "Cancel", 132, 71, 56, 18}}};
    return t;
}

DLGServerPass::DLGServerPass() : DialogFrame(dialogTemplateOf()) {}

void DLGServerPass::onInitDialog() {
    setTitle("Answer Password");
    setInitialFocus(ANSWER);
}

void DLGServerPass::exchange(bool save) {
    exchangeText(save, PROMPT, prompt);
    exchangeText(save, ANSWER, answer);
}

void DLGServerPass::onOk() {
    // Brings the typed text into answer; the comparison below would otherwise use the old value.
    updateData(true);
    const bool right = sameIgnoringCase(answer, serverPassword);
    setTitle(right ? "Correct Answer" : "Incorrect Answer");
    updateData(false);
    // Repainted before the pause, so that the verdict is what the player sees during it.
    if (DialogView* v = view()) v->repaint();
    pause(VERDICT_MS);
    endDialog(right ? 1 : 2);
}

void DLGServerPass::onCancel() {
    endDialog(2);
}

void DLGServerPass::onCommand(int id) {
    if (id == OK_BUTTON) return onOk();
    if (id == CANCEL_BUTTON) return onCancel();
    DialogFrame::onCommand(id);
}
