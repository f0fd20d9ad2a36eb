// "Game Options": sound and music on or off with their levels (0..20: effects volume level × 5,
// music level × 10), auto-save on or off with its minutes, and seven on-screen switches. The
// sound boxes and sliders change the engine's volumes at once, the on-screen boxes their options
// at once; OK takes the rest, arms or kills the view's auto-save timer and stores every option.
// Cancel and the close box store nothing. User-interface thread only.
#pragma once

#include "client/dialogs/DialogFrame.h"

class ClientGlobals;

class CDlgOptions : public DialogFrame {
public:
    // Check boxes.
    static constexpr int BOX_SOUND = 1044, BOX_MUSIC = 1045, BOX_AUTO_SAVE = 1046;
    static constexpr int FIRST_SCREEN_BOX = 1047, LAST_SCREEN_BOX = 1053;
    static constexpr int LEVEL_MAX = 20;
    // Unticking the effects box leaves them this loud (not silent).
    static constexpr int SOUND_OFF_VOLUME = 5;

    static constexpr int EFFECTS_SLIDER = 1026, MUSIC_SLIDER = 1029, MINUTES_EDIT = 1004;

    CDlgOptions();
    static const DialogTemplate& dialogTemplateOf();

    // A check box clicked: the view gives the box's new state.
    void boxClicked(int box, bool nowChecked);
    // Either slider moved: both positions.
    void slidersMoved(int effects, int music);
    void ok();
    void cancel() { destroyWindow(); }
    void onOk() override { ok(); }
    void onCommand(int id) override;

    // The controls' values.
    int soundOn = 0, musicOn = 0, autoSaveOn = 0, minutes = 0;
    int soundLevel = 0, musicLevel = 0;
    // The seven on-screen boxes, 1047..1053 in order.
    int screenBoxes[LAST_SCREEN_BOX - FIRST_SCREEN_BOX + 1] = {};
    bool minutesEnabled = true;
    int revision = 0;

protected:
    void onInitDialog() override;
    void exchange(bool save) override;
    std::optional<ControlColours> namedColours(int id, ControlKind kind) const override;

private:
    static int ClientGlobals::*screenOption(int box);
};
