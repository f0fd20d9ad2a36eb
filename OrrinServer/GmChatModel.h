// The game master's chat dialog without the toolkit: the target buttons, the players list, the
// incoming box redrawn from the world's chat log and the Send and Clear buttons. Everything it
// reads or changes of the world goes through ConsoleServices (on the world thread, awaited).
//
// Sending to a player with no player chosen is refused with a box; the target stays.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "OrrinServer/PageControls.h"
#include "server/world/ConsoleServices.h"

namespace gm_chat_ids {
constexpr int INCOMING = 1008, OUTGOING = 1014, PLAYERS = 1019, TO_ALL = 1037, TO_PLAYER = 1038, TO_GM = 1039,
              CLEAR = 1053, SEND = 1;
}  // namespace gm_chat_ids

class GmChatModel {
public:
    static constexpr int TARGET_ALL = -1, TARGET_GM = -2, TARGET_PLAYER = 0;

    explicit GmChatModel(ConsoleServices& services);

    // The window's initialisation: the first one in the process ticks "Send to All Players".
    void open(PageControls& c);
    // A target button was clicked (the controls as before the click).
    void clickTarget(int buttonId, PageControls& c);
    void selectPlayer(const PageControls& c);
    void send(PageControls& c);
    void clearIncoming(PageControls& c);
    // Timer 1: the players with a hero.
    void refreshPlayers(PageControls& c);
    // Timer 2: the incoming box, when the log's line count changed.
    void refreshIncoming(PageControls& c);

    bool enabled(int id) const { return disabled_.count(id) == 0; }
    int target() const { return target_; }
    const std::vector<int>& playerIds() const { return playerIds_; }

private:
    void enable(int id, bool on);

    ConsoleServices& services_;
    int target_ = TARGET_ALL;
    size_t shownLines_ = 0;
    int rememberedSelection_ = -1;
    bool initialised_ = false;
    std::string incoming_ = "This is where the incoming chat messages go.";
    std::string outgoing_ = "This is where you type your message";
    std::vector<int> playerIds_;
    std::set<int> disabled_ = {gm_chat_ids::TO_GM};
};
