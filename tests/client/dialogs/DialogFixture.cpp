/*
 * Drives dialogs without a screen or a player: a scripted runner takes a modal dialog from
 * initialisation through one queued action to its end, while the fixture swaps the process-wide
 * picture cache, current folder and sleeper and puts them back.
 */
#include "tests/client/dialogs/DialogFixture.h"

#include <gtest/gtest.h>
#include <limits.h>

#include "client/dialogs/DialogPainter.h"
#include "client/dialogs/DialogPictures.h"
#include "qel/graphics/Surface.h"
#include "tests/support/GoldenImage.h"
#include "tools/assetgen/DialogAssets.h"

int ScriptedDialogRunner::runModal(DialogFrame& dialog) {
    modal.push_back(dialog.templateId());
    dialog.initDialog();
    // A dialog that ends while initialising leaves its action queued for the next run.
    if (next_ < actions_.size() && !dialog.hasEnded()) actions_[next_++](dialog);
    titles.push_back(dialog.title());
    if (!dialog.hasEnded()) dialog.onCancel();
    return dialog.result();
}

std::vector<int>& DialogFixture::pauses() {
    static std::vector<int> p;
    return p;
}

DialogFixture::DialogFixture() {
    char here[PATH_MAX];
    if (getcwd(here, sizeof here)) previousFolder_ = here;
    clearDialogPictures();
    EXPECT_TRUE(assets::writeDialogAssets(base.path()));
    EXPECT_EQ(chdir(base.path().c_str()), 0);
    pauses().clear();
    previousSleeper_ = DialogFrame::setSleeper([](int ms) { pauses().push_back(ms); });
}

DialogFixture::~DialogFixture() {
    // The base folder is a member, destroyed after this body, so the process has left it by then.
    DialogFrame::setSleeper(previousSleeper_);
    clearDialogPictures();
    if (!previousFolder_.empty()) EXPECT_EQ(chdir(previousFolder_.c_str()), 0);
}

std::string frameGolden(const std::string& name, const DialogFrame& dialog) {
    auto s = paintDialogFrame(dialog);
    if (!s) return "no surface";
    return compareWithGolden(name, *s);
}
