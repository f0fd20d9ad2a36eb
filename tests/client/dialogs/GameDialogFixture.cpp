#include "tests/client/dialogs/GameDialogFixture.h"

#include "tests/support/SoundFiles.h"

std::vector<uint32_t> DialogTest::pauses;

DialogTest::DialogTest() {
    pauses.clear();
    previousSleeper_ = setVerdictSleeper([](uint32_t ms) { pauses.push_back(ms); });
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
    setVerdictSleeper(previousSleeper_);
}
