#include "client/dialogs/CDlgOptions.h"

#include <algorithm>

#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/ClientView.h"
#include "client/view/ClientMap.h"

int ClientGlobals::*CDlgOptions::screenOption(int box) {
    static int ClientGlobals::*const OPTIONS[] = {&ClientGlobals::showChar,    &ClientGlobals::showMon,
                                                  &ClientGlobals::showPeace,   &ClientGlobals::showPK,
                                                  &ClientGlobals::showMapName, &ClientGlobals::showManaWin,
                                                  &ClientGlobals::chatKey};
    if (box < FIRST_SCREEN_BOX || box > LAST_SCREEN_BOX) return nullptr;
    return OPTIONS[box - FIRST_SCREEN_BOX];
}

void CDlgOptions::initDialog() {
    ClientGlobals& g = clientGlobals();
    for (int box = FIRST_SCREEN_BOX; box <= LAST_SCREEN_BOX; ++box)
        screenBoxes[box - FIRST_SCREEN_BOX] = g.*screenOption(box) == 1 ? 1 : 0;
    autoSaveOn = g.autoSaveOn;
    minutes = g.autoSaveTime;
    soundOn = g.soundOn;
    musicOn = g.musicOn;
    soundLevel = std::clamp(g.soundLevel, 0, LEVEL_MAX);
    musicLevel = std::clamp(g.musicLevel, 0, LEVEL_MAX);
    minutesEnabled = true;
    ++revision;
}

void CDlgOptions::boxClicked(int box, bool nowChecked) {
    ClientGlobals& g = clientGlobals();
    const int value = nowChecked ? 1 : 0;
    if (box == BOX_SOUND) {
        soundOn = value;
        if (g.sound) g.sound->setVolume(nowChecked ? g.soundLevel * 5 : SOUND_OFF_VOLUME);
    } else if (box == BOX_MUSIC) {
        musicOn = value;
        if (g.sound) {
            g.sound->setStreamVolume(nowChecked ? g.musicLevel * 10 : 0);
            if (!nowChecked) g.sound->stopStream();
        }
    } else if (box == BOX_AUTO_SAVE) {
        autoSaveOn = value;
        minutesEnabled = nowChecked;
        if (!nowChecked && g.view) g.view->killTimer(TIMER_AUTOSAVE);
    } else if (int ClientGlobals::*option = screenOption(box)) {
        screenBoxes[box - FIRST_SCREEN_BOX] = value;
        g.*option = value;
    }
    ++revision;
}

void CDlgOptions::slidersMoved(int effects, int music) {
    ClientGlobals& g = clientGlobals();
    soundLevel = g.soundLevel = std::clamp(effects, 0, LEVEL_MAX);
    musicLevel = g.musicLevel = std::clamp(music, 0, LEVEL_MAX);
    if (g.sound) {
        if (musicOn == 1) g.sound->setStreamVolume(musicLevel * 10);
        if (soundOn == 1) g.sound->setVolume(soundLevel * 5);
    }
    ++revision;
}

void CDlgOptions::ok() {
    ClientGlobals& g = clientGlobals();
    // The view's timer takes the minutes as milliseconds: the shell's bound keeps that in range.
    minutes = std::clamp(minutes, 0, AUTO_SAVE_MAX_MINUTES);
    g.autoSaveOn = autoSaveOn;
    g.autoSaveTime = minutes;
    g.soundOn = soundOn;
    g.musicOn = musicOn;
    g.soundLevel = soundLevel;
    g.musicLevel = musicLevel;
    if (g.view) g.view->armAutoSave();
    g.saveOptions();
    clientMap().updatePeaceIcon();
    clientMap().updatePlayerKillerIcon();
    close();
}
