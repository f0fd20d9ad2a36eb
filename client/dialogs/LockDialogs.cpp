/*
 * Runs the dialogs that stand before a locked map link: a password, a riddle and a disarm check.
 * The caller first stores the target with a setter, since the button handlers read it from the
 * fields. A right answer or a good enough score opens the link through the opener, while a failed
 * or declined disarm check hands over to the password or riddle prompt. Without an opener the
 * dialogs still show their verdict and close, but nothing is opened.
 */
#include "client/dialogs/LockDialogs.h"

#include <strings.h>

#include "platform/log/Diag.h"
#include "qel/foundation/Random.h"

namespace {

// Fills in what the lock dialogs share, so that they differ only in the arguments. The values are
// positional and must follow the field order of DialogTemplate. The lists are taken by value and
// moved into the result.
DialogTemplate lockTemplate(int id, const char* caption, int width, int height,
                            std::vector<PictureButtonSpec> buttons, std::vector<DialogFont> fonts,
                            Placement placement, std::vector<ControlSpec> controls) {
    return DialogTemplate{id,
                          caption,
                          width,
                          height,
                          {"MS Sans Serif", 8},
                          123,
                          true,
                          dlg_colours::ROSE_GREY,
                          ColourScheme::White,
                          std::move(buttons),
                          std::move(fonts),
                          placement,
                          nullptr,
                          {},
                          std::move(controls)};
}

}  // namespace

// The repaint comes before the pause so that the changed title or question is drawn for the wait.
// Without a view only the pause happens.
void LockDialog::showVerdict() {
    if (DialogView* v = view()) v->repaint();
    pause(VERDICT_MS);
}

// The typed text must stay a reference: callers pass their typedAnswer field, which
// updateData(true) refills from the edit before the comparison. A copy would hold the text from
// before that. Letter case is ignored, so "Key" matches "KEY", but spaces count.
bool LockDialog::checkAnswer(const std::string& typed, const std::string& expected, int col, int row) {
    updateData(true);
    updateData(false);
    const bool right = strcasecmp(typed.c_str(), expected.c_str()) == 0;
    setTitle(right ? "Correct Answer" : "Incorrect Answer");
    updateData(false);
    // The link is opened before the verdict's pause, and the dialog is still open at that point.
    if (right && opener_) opener_->openMapLink(linkMap, col, row);
    showVerdict();
    return right;
}

// --- Password ---

const DialogTemplate& CDlgPassword::dialogTemplateOf() {
    using namespace ctl_style;
    static const DialogTemplate t =
        lockTemplate(156, "Password", 204, 98, {{OK_BUTTON, "OK1", true}, {CANCEL_BUTTON, "CANCEL1", true}},
                     {{"Elixir", 12}}, Placement::FrameworkCentre,
                     {{1017, ControlType::Label, "Unlock the current tile.", 10, 6, 184, 12, 0, 0},
                      {1018, ControlType::Label, "Answer The Password ...", 10, 24, 184, 12, 0, 0},
                      {ANSWER, ControlType::Edit, "", 10, 40, 184, 14, AUTO_SCROLL | BORDER},
                      {OK_BUTTON, ControlType::PictureButton, "OK", 30, 64, 56, 18},
                      {CANCEL_BUTTON, ControlType::PictureButton, "Cancel", 118, 64, 56, 18}});
    return t;
}

CDlgPassword::CDlgPassword() : AnswerDialog(dialogTemplateOf()) {}

// A null answer is stored as an empty string, because a std::string cannot be built from null.
void AnswerDialog::setAnswerFor(const char* answer, int col, int row) {
    expectedAnswer = answer ? answer : "";
    linkCol = col;
    linkRow = row;
    keepShownMap();
}

// The two buttons are handled here and do not reach the base class; other ids are passed on to it.
void AnswerDialog::onCommand(int id) {
    if (id == OK_BUTTON)
        ok();
    else if (id == CANCEL_BUTTON)
        cancel();
    else
        DialogFrame::onCommand(id);
}

// The result is not used: the window closes after a wrong answer too, so each opening allows one
// try.
void CDlgPassword::ok() {
    checkAnswer(typedAnswer, expectedAnswer, linkCol, linkRow);
    destroyWindow();
}

// --- Riddle ---

const DialogTemplate& CDlgRiddle::dialogTemplateOf() {
    using namespace ctl_style;
    static const DialogTemplate t = lockTemplate(
        155, "Riddle", 240, 149, {{OK_BUTTON, "OK1"}, {CANCEL_BUTTON, "CANCEL1"}},
        {{"Book Antiqua", 10}, {"Elixir", 12}}, Placement::GameWindow,
        {{1017, ControlType::Label, "Answer The Riddle ...", 10, 5, 220, 12, 0, 1},
         {RIDDLE, ControlType::Edit, "", 10, 19, 220, 62, READ_ONLY | MULTI_LINE | VSCROLL | BORDER, 0},
         {LABEL, ControlType::Label, "Your Answer?", 10, 86, 220, 12, 0, 1},
         {ANSWER, ControlType::Edit, "", 10, 100, 220, 14, AUTO_SCROLL | BORDER, 0},
         {OK_BUTTON, ControlType::PictureButton, "OK", 30, 123, 49, 18},
         {CANCEL_BUTTON, ControlType::PictureButton, "Cancel", 160, 123, 49, 18}});
    return t;
}

CDlgRiddle::CDlgRiddle() : AnswerDialog(dialogTemplateOf()) {}

// Only the riddle box gets colours of its own; for the answer edit and the rest no colours are
// named.
std::optional<ControlColours> CDlgRiddle::namedColours(int id, ControlKind) const {
    if (id == RIDDLE) return ControlColours{false, std::nullopt, dlg_colours::ROSE_GREY, BrushKind::Own};
    return std::nullopt;
}

void CDlgRiddle::exchange(bool save) {
    exchangeText(save, LABEL, answerLabel);
    exchangeText(save, RIDDLE, riddleText);
    exchangeText(save, ANSWER, typedAnswer);
}

void CDlgRiddle::setRiddle(const char* answer, const char* riddle, int col, int row) {
    riddleText = riddle ? riddle : "";
    setAnswerFor(answer, col, row);
}

void CDlgRiddle::ok() {
    checkAnswer(typedAnswer, expectedAnswer, linkCol, linkRow);
    // Cleared only after the check, which reads this field, and written to the edit while the
    // window still exists. The next riddle then starts with an empty answer.
    typedAnswer.clear();
    updateData(false);
    destroyWindow();
}

// --- Reaver ---

const DialogTemplate& CDlgReaverCheck::dialogTemplateOf() {
    static const DialogTemplate t = lockTemplate(
        153, "Reaver Disarm Skill Check", 245, 65, {{YES, "YES1"}, {NO, "NO1"}}, {{"Book Antiqua", 10}},
        Placement::GameWindow,
        {{QUESTION, ControlType::Label, "Do you want to try to disarm this tile?", 10, 8, 225, 14, 0, 0},
         {YES, ControlType::PictureButton, "Yes", 40, 34, 49, 18},
         {NO, ControlType::PictureButton, "No", 156, 34, 49, 18}});
    return t;
}

CDlgReaverCheck::CDlgReaverCheck() : LockDialog(dialogTemplateOf()) {}

// The last two values are not interpreted here; they are kept and passed to the opener if it has
// to prompt for a password or riddle.
void CDlgReaverCheck::setTarget(int lockDifficulty, int dexterity, int x, int y, int v3, int v4) {
    difficulty = lockDifficulty;
    skill = dexterity;
    cellX = x;
    cellY = y;
    value3 = v3;
    value4 = v4;
    keepShownMap();
}

// Puts the template's question back, because yes() overwrites the line and the same object can be
// opened again.
void CDlgReaverCheck::onInitDialog() {
    control(QUESTION).text = dialogTemplate().control(QUESTION)->text;
}

void CDlgReaverCheck::onCommand(int id) {
    if (id == YES)
        yes();
    else if (id == NO)
        no();
    else
        DialogFrame::onCommand(id);
}

void CDlgReaverCheck::yes() {
    // The division drops the remainder, so skill 60 and skill 64 both add 12. With difficulty 50
    // and a roll of 40 the score is 12 + 40 - 50 = 2.
    const int score = skill / 5 + QEL_Random::range(1, 100) - difficulty;
    diagOut("skill  %d, modifier  %d,  score  %d\n", skill, difficulty, score);
    // The question line becomes its value: empty.
    control(QUESTION).text = question;
    // A score equal to SUCCESS_ABOVE still fails.
    if (score > SUCCESS_ABOVE) {
        if (opener_) opener_->openMapLinkAt(linkMap, cellX, cellY);
        showVerdict();
    } else {
        // On failure the verdict comes first, so that its pause is over before the next prompt is
        // asked for.
        showVerdict();
        if (opener_) opener_->promptPasswordOrRiddle(linkMap, cellX, cellY, value3, value4);
    }
    destroyWindow();
}

// Declining leads to the same prompt as a failed check, but without a roll or a verdict pause.
void CDlgReaverCheck::no() {
    if (opener_) opener_->promptPasswordOrRiddle(linkMap, cellX, cellY, value3, value4);
    destroyWindow();
}
