// The Control Character dialog without the toolkit: the hero of one connected client, its name,
// class, gender, family and sixteen figures in the statistics grid, and the buttons that act on
// it. The dialog holds the client's id, never the client: each button finds the client again on
// the world thread (ConsoleServices), and when the client or its hero is gone the dialog says so
// in a box and ends.
//
// A hero of a class the list does not offer (an Elf) opens with no class selected and keeps its
// class on Apply unless the operator picks one.
#pragma once

#include <string>

#include "OrrinServer/PageControls.h"
#include "server/world/ConsoleServices.h"

class GridControl;

namespace control_character_ids {
constexpr int NAME = 1008, FAMILY = 1009, MAP_NAME = 1010, MAP_X = 1011, MAP_Y = 1012, ON_QUEST = 1037,
              CLASS = 1047, GENDER = 1048, STATS = 1056, TELEPORT = 1020, DROP_ITEMS = 1022, KILL = 1023,
              GIVE_GOLD = 1024, DISCONNECT = 1025, FORCE_SAVE = 1026, APPLY = 1, CLOSE = 2;
}  // namespace control_character_ids

class ControlCharacterModel {
public:
    static constexpr int CLASS_POSITIONS = 8;
    static const char* const CLASS_NAMES[CLASS_POSITIONS];
    static const int CLASS_CODES[CLASS_POSITIONS];
    // The statistics grid's row record: the name in 72 bytes, then the value.
    static constexpr size_t STAT_RECORD_SIZE = 76;

    // The teleport fields start at the world's start map and position.
    ControlCharacterModel(ConsoleServices& services, int clientId, std::string startMap, int startX,
                          int startY);

    // The dialog's initialisation: the hero's values into the controls and the grid. False
    // (after a box) when the client or its hero is gone; the dialog then ends.
    bool open(PageControls& c, GridControl& stats);
    // "Apply": the controls and the grid into the hero; HERO_STATS and HERO_RECORD go to its
    // client. The dialog stays open unless the hero is gone.
    void apply(const PageControls& c, GridControl& stats);
    void teleport(const PageControls& c);
    // "Drop Ready Items", "Kill Character", "Give 5000 Gold", "Disconnect", "Force Save".
    void act(CharacterAction action);
    // The button of an action; -1 for none.
    static int buttonOf(CharacterAction action);

    // The client or its hero went away: the dialog is to end.
    bool ended() const { return ended_; }
    int clientId() const { return clientId_; }
    // The selected class position of a class code; -1 for a class the list does not offer.
    static int classPosition(int classCode);

private:
    // A box for what went wrong; false unless the service was done.
    bool done(ServiceResult r, const char* refused);

    ConsoleServices& services_;
    int clientId_;
    std::string startMap_;
    int startX_, startY_;
    int heroClass_ = 0;  // the class the hero had when the dialog read it
    bool ended_ = false;
};
