#include "tests/client/dialogs/GameDialogFixture.h"

#include <limits.h>
#include <unistd.h>

#include "client/dialogs/DialogPictures.h"
#include "tests/support/SoundFiles.h"
#include "tools/assetgen/DialogAssets.h"

std::vector<int> DialogTest::pauses;

DialogTest::DialogTest() {
    char here[PATH_MAX];
    if (getcwd(here, sizeof here)) previousFolder_ = here;
    clearDialogPictures();
    EXPECT_TRUE(assets::writeDialogAssets(f.gfx.base().path()));
    EXPECT_EQ(chdir(f.gfx.base().path().c_str()), 0);
    pauses.clear();
    previousSleeper_ = DialogFrame::setSleeper([](int ms) { pauses.push_back(ms); });
    // The sound engine takes its format from this file: without it the client has no sound.
    writeSoundFile(f.gfx.base(), "support/test.wav", testSoundFormat(),
                   toneData(testSoundFormat(), 2000, 440, 0.5));
    f.initialUpdate();
    // In the game: the server has answered.
    g().connectionState = CONN_ESTABLISHED;
    g().inGame = 1;
    f.takeSentText();
    hubLog().clear();
}

DialogTest::~DialogTest() {
    DialogFrame::setSleeper(previousSleeper_);
    clearDialogPictures();
    if (!previousFolder_.empty()) EXPECT_EQ(chdir(previousFolder_.c_str()), 0);
}
