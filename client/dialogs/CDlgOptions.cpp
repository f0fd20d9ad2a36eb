/*
 * Edits the game options through a working copy in members. onInitDialog() fills the copy from the
 * globals, exchange() moves it to and from the controls, and ok() writes it back, arms auto-save
 * and stores everything. Box clicks and slider moves go through onCommand() to handlers that also
 * act on the sound engine, the timer or the screen options straight away. Each handler ends with
 * updateData(false), so the controls must be read into the members before a click is handled.
 */
#include "client/dialogs/CDlgOptions.h"

#include <algorithm>

#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/ClientView.h"
#include "client/dialogs/DialogTooltips.h"
#include "client/view/ClientMap.h"

// Gives the global that an on-screen box edits, as a pointer to member. The table must follow the
// order of the box ids: 1049 is index 2, showPeace. Ids outside the range give null, which
// boxClicked() uses as its test.
int ClientGlobals::*CDlgOptions::screenOption(int box) {
    static int ClientGlobals::*const OPTIONS[] = {&ClientGlobals::showChar,    &ClientGlobals::showMon,
                                                  &ClientGlobals::showPeace,   &ClientGlobals::showPK,
                                                  &ClientGlobals::showMapName, &ClientGlobals::showManaWin,
                                                  &ClientGlobals::chatKey};
    if (box < FIRST_SCREEN_BOX || box > LAST_SCREEN_BOX) return nullptr;
    return OPTIONS[box - FIRST_SCREEN_BOX];
}

const DialogTemplate& CDlgOptions::dialogTemplateOf() {
    using namespace ctl_style;
    // Positions in the font list below; swapping the fonts would swap headings and plain text.
    constexpr int PLAIN = 0, HEADING = 1;
    static const DialogTemplate t = {
        181,
        "Game Options",
        324,
        229,
        {"MS Sans Serif", 8},
        123,
        true,
        dlg_colours::ROSE_GREY,
        ColourScheme::InkClearEdits,
        {{IDOK, "OK1"}, {IDCANCEL, "CANCEL1"}},
        {{"Book Antiqua", 10}, {"Book Antiqua", 11, true}},
        Placement::GameWindow,
        "game options.txt",
        optionsTooltipKeys(),
        {{1023, ControlType::Label, "Sound Options", 10, 8, 140, 12, 0, HEADING},
         {BOX_SOUND, ControlType::CheckBox, "ForeGround Sounds On", 14, 22, 136, 12, 0, PLAIN},
         {BOX_MUSIC, ControlType::CheckBox, "BackGround Music On", 14, 36, 136, 12, 0, PLAIN},
         {1024, ControlType::Label, "Sound FX Volume Level", 10, 54, 140, 12, 0, HEADING},
         {EFFECTS_SLIDER, ControlType::Slider, "", 10, 66, 140, 20},
         {1030, ControlType::Label, "Music Volume Level", 10, 92, 140, 12, 0, HEADING},
         {MUSIC_SLIDER, ControlType::Slider, "", 10, 104, 140, 20},
         {1025, ControlType::Label, "Auto Save", 10, 134, 140, 12, 0, HEADING},
         {BOX_AUTO_SAVE, ControlType::CheckBox, "On", 14, 150, 36, 12, 0, PLAIN},
         {MINUTES_EDIT, ControlType::Edit, "", 54, 148, 40, 14, DIGITS | BORDER, PLAIN},
         {1027, ControlType::Label, "Minutes", 100, 150, 50, 12, 0, PLAIN},
         {1028, ControlType::Label, "OnScreen  Info", 172, 8, 140, 12, 0, HEADING},
         {1047, ControlType::CheckBox, "Character Info On", 176, 22, 136, 12},
         {1048, ControlType::CheckBox, "Monster Info On", 176, 36, 136, 12},
         {1049, ControlType::CheckBox, "Peace Maker Icon", 176, 50, 136, 12, 0, PLAIN},
         {1050, ControlType::CheckBox, "Player Killer Icon", 176, 64, 136, 12},
         {1051, ControlType::CheckBox, "Map Names On Load", 176, 78, 136, 12},
         {1052, ControlType::CheckBox, "Mana Nag Window", 176, 92, 136, 12},
         {1053, ControlType::CheckBox, "Main Key Input Chat", 176, 106, 136, 12},
         {IDOK, ControlType::PictureButton, "OK", 60, 200, 56, 18},
         {IDCANCEL, ControlType::PictureButton, "Cancel", 200, 200, 56, 18}},
    };
    return t;
}

CDlgOptions::CDlgOptions() : DialogFrame(dialogTemplateOf()) {}

std::optional<ControlColours> CDlgOptions::namedColours(int id, ControlKind) const {
    if (id == EFFECTS_SLIDER || id == MUSIC_SLIDER)
        return ControlColours{true, std::nullopt, std::nullopt, BrushKind::Own};
    return std::nullopt;
}

void CDlgOptions::exchange(bool save) {
    exchangeCheck(save, BOX_SOUND, soundOn);
    exchangeCheck(save, BOX_MUSIC, musicOn);
    exchangeCheck(save, BOX_AUTO_SAVE, autoSaveOn);
    for (int box = FIRST_SCREEN_BOX; box <= LAST_SCREEN_BOX; ++box)
        exchangeCheck(save, box, screenBoxes[box - FIRST_SCREEN_BOX]);
    // A minutes text that is no number keeps the minutes.
    exchangeInt(save, MINUTES_EDIT, minutes);
    // The sliders are copied by hand in both directions, unlike the boxes and the minutes above.
    if (save) {
        soundLevel = control(EFFECTS_SLIDER).position;
        musicLevel = control(MUSIC_SLIDER).position;
        return;
    }
    // The template rows carry no range or step for the sliders, so both are set here on each push.
    for (int id : {EFFECTS_SLIDER, MUSIC_SLIDER}) {
        control(id).rangeMax = LEVEL_MAX;
        control(id).step = 1;
    }
    control(EFFECTS_SLIDER).position = soundLevel;
    control(MUSIC_SLIDER).position = musicLevel;
    control(MINUTES_EDIT).enabled = minutesEnabled;
}

void CDlgOptions::onCommand(int id) {
    if (id == BOX_SOUND || id == BOX_MUSIC || id == BOX_AUTO_SAVE ||
        (id >= FIRST_SCREEN_BOX && id <= LAST_SCREEN_BOX)) {
        // Takes in minutes typed so far and the slider positions first. The updateData(false) at
        // the end of boxClicked() would otherwise put the old values back over them.
        updateData(true);
        boxClicked(id, control(id).check != 0);
        return;
    }
    // Either slider moved.
    if (id == EFFECTS_SLIDER || id == MUSIC_SLIDER) {
        // Both positions are passed whichever slider moved, so the handler needs no id.
        slidersMoved(control(EFFECTS_SLIDER).position, control(MUSIC_SLIDER).position);
        return;
    }
    DialogFrame::onCommand(id);
}

void CDlgOptions::onInitDialog() {
    ClientGlobals& g = clientGlobals();
    for (int box = FIRST_SCREEN_BOX; box <= LAST_SCREEN_BOX; ++box)
        screenBoxes[box - FIRST_SCREEN_BOX] = g.*screenOption(box) == 1 ? 1 : 0;
    autoSaveOn = g.autoSaveOn;
    minutes = g.autoSaveTime;
    soundOn = g.soundOn;
    musicOn = g.musicOn;
    // A stored level outside the slider's range is pulled to its nearest end: 35 becomes 20, -3
    // becomes 0.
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
        // Uses the global level, which slidersMoved() keeps current: level 12 gives volume 60.
        if (g.sound) g.sound->setVolume(nowChecked ? g.soundLevel * 5 : SOUND_OFF_VOLUME);
    } else if (box == BOX_MUSIC) {
        musicOn = value;
        if (g.sound) {
            // Level 7 gives a stream volume of 70; unticking sets it to 0 and then stops the
            // stream as well.
            g.sound->setStreamVolume(nowChecked ? g.musicLevel * 10 : 0);
            if (!nowChecked) g.sound->stopStream();
        }
    } else if (box == BOX_AUTO_SAVE) {
        autoSaveOn = value;
        minutesEnabled = nowChecked;
        // Unticking stops the running timer at once, while ticking arms nothing until ok() calls
        // armAutoSave().
        if (!nowChecked && g.view) g.view->killTimer(TIMER_AUTOSAVE);
    } else if (int ClientGlobals::*option = screenOption(box)) {
        screenBoxes[box - FIRST_SCREEN_BOX] = value;
        g.*option = value;
    }
    ++revision;
    updateData(false);
}

void CDlgOptions::slidersMoved(int effects, int music) {
    ClientGlobals& g = clientGlobals();
    // The member and the global change together, so a later tick of the sound or music box picks
    // up the new level.
    soundLevel = g.soundLevel = std::clamp(effects, 0, LEVEL_MAX);
    musicLevel = g.musicLevel = std::clamp(music, 0, LEVEL_MAX);
    if (g.sound) {
        // With a group switched off its level is only remembered. Moving the effects slider to 9
        // while sounds are off sends nothing to the engine, and ticking the box afterwards sends
        // 45.
        if (musicOn == 1) g.sound->setStreamVolume(musicLevel * 10);
        if (soundOn == 1) g.sound->setVolume(soundLevel * 5);
    }
    ++revision;
    updateData(false);
}

void CDlgOptions::ok() {
    ClientGlobals& g = clientGlobals();
    // Reads the controls a last time, since a typed minutes text raises no call of its own in
    // onCommand().
    if (isOpen()) updateData(true);
    // The view's timer takes the minutes as milliseconds: the shell's bound keeps that in range.
    minutes = std::clamp(minutes, 0, AUTO_SAVE_MAX_MINUTES);
    // The globals have to be written before armAutoSave() and saveOptions(). Neither call is given
    // the new values as arguments.
    g.autoSaveOn = autoSaveOn;
    g.autoSaveTime = minutes;
    g.soundOn = soundOn;
    g.musicOn = musicOn;
    g.soundLevel = soundLevel;
    g.musicLevel = musicLevel;
    if (g.view) g.view->armAutoSave();
    g.saveOptions();
    // The peace maker and player killer boxes change showPeace and showPK, so both icons are
    // brought up to date before closing.
    clientMap().updatePeaceIcon();
    clientMap().updatePlayerKillerIcon();
    destroyWindow();
}
