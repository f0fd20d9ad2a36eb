// The Control Character dialog on a live server with scripted clients: what it shows of the
// hero, Apply's sixteen figures, the buttons' actions at the client, a client that leaves while
// the dialog is open, and the console's world dialogs in a loop while fifty players play (this
// suite also runs under the thread sanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "OrrinServer/ControlCharacterModel.h"
#include "OrrinServer/GmChatModel.h"
#include "OrrinServer/MapInfoModel.h"
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/AccountStore.h"
#include "server/heroes/Hero.h"
#include "server/heroes/items/Gold.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "tests/server/net/LiveServerFixture.h"
#include "tests/support/CheapAccounts.h"
#include "tests/support/FakeGrid.h"
#include "tests/support/RecordingOperatorUi.h"
#include "tools/worldgen/WorldGen.h"

namespace {

using namespace control_character_ids;
// Drives the Control Character dialog and other console models against a live server whose players
// are scripted clients. The fixture supplies the sample world, the message layouts the clients
// need, the services, a box recorder and a grid. A test enters heroes, opens a dialog on a client
// id and presses something, then checks the outcome through the services, the client's inbox or
// the hero itself. The dialog must be opened first, because open fills the controls and the grid
// that apply reads back.
constexpr int WAIT_MS = 10000;

// The order of the members matters: services is built from the server inside live, so live has to
// be declared above it.
class ControlCharacterThreaded : public ::testing::Test {
protected:
    ControlCharacterThreaded() : live([](WorldFixture& w) { ASSERT_TRUE(writeSampleWorld(w.baseDir())); }) {
        // The account store is reached through global functions, so these settings would outlast
        // the test if the destructor did not reset it.
        resetAccountStore(cheapAccountSettings());
        // One letter stands for one field. GM_TELEPORT's "iis" is two integers and a string, which
        // is why the teleport test reads integers at bytes 1 and 5, after the type byte. An empty
        // layout is a message without fields.
        for (const auto& [type, fields] :
             std::vector<std::pair<int, std::string>>{{MsgType::HERO_RECORD, "ss" + std::string(32, 'i')},
                                                      {MsgType::HERO_STATS, std::string(25, 'i')},
                                                      {MsgType::CHAT_MESSAGE, "iss"},
                                                      {MsgType::GOLD_PILE, "ii"},
                                                      {MsgType::UPDATE_HERO_SPRITE, "ii"},
                                                      {MsgType::SPRITE_APPEAR, "iiiiiiisii"},
                                                      {MsgType::PLAYER_LIST_ENTRY, "iis"},
                                                      {MsgType::GM_TELEPORT, "iis"},
                                                      {MsgType::CHARACTER_SAVED, ""}})
            ScriptedClient::setLayout(type, fields);
    }
    ~ControlCharacterThreaded() override {
        // Without this line the clients would last until the members are destroyed, which is after
        // the account store has been reset.
        clients.clear();
        resetAccountStore();
    }
    // Turns a position in clients into the id the server knows the client by; the position must be
    // that of an entered hero.
    int id(int i) { return static_cast<int>(clients[static_cast<size_t>(i)]->clientId()); }
    ControlCharacterModel dialog(int i) { return ControlCharacterModel(services, id(i), "StartMap", 19, 47); }

    LiveServer live;
    ConsoleServices services{live.server(), 5000};
    std::vector<std::unique_ptr<ScriptedClient>> clients;
    RecordingOperatorUi ui;
    FakeGrid grid;
};

TEST_F(ControlCharacterThreaded, AnElfKeepsItsClassAndApplyWritesEveryFigure) {
    ASSERT_TRUE(live.started());
    ASSERT_TRUE(enterHeroes(live, 1, clients, WAIT_MS));
    ASSERT_TRUE(live.withHero(*clients[0], [](Hero& h) { h.setCharacterClass(CLASS_ELF); }));
    ControlCharacterModel d = dialog(0);
    PageControls c;
    ASSERT_TRUE(d.open(c, grid));
    // The elf class is not among the eight entries, so nothing is selected. Apply has to take "no
    // selection" as "keep the class", which the check for CLASS_ELF further down confirms.
    EXPECT_EQ(c.selection[CLASS], -1);
    EXPECT_EQ(c.entries[CLASS].size(), 8u);
    EXPECT_EQ(c.text[NAME], "P0");
    EXPECT_EQ(c.text[MAP_NAME], "StartMap");
    EXPECT_EQ(c.text[MAP_X], "19");
    ASSERT_EQ(grid.rowCount(), CHARACTER_VALUES);
    ASSERT_EQ(grid.columns().size(), 2u);
    EXPECT_EQ(grid.columns()[0].length, 70);
    EXPECT_EQ(grid.cell(0, 0), "Body Points");
    EXPECT_EQ(grid.cell(0, 1), "900");
    EXPECT_EQ(grid.cell(15, 0), "Next Level");

    // Each row gets its own figure, 200 in row 0 up to 215 in row 15, so two figures written to
    // each other's place would be noticed.
    for (int row = 0; row < CHARACTER_VALUES; ++row) grid.editCell(row, 1, std::to_string(200 + row));
    c.text[NAME] = "Renamed";
    // Drops what arrived while the hero entered, so that the two messages awaited below must come
    // from apply.
    clients[0]->inbox().clear();
    d.apply(c, grid);
    EXPECT_TRUE(ui.boxes.empty());
    ScriptedMsg m;
    EXPECT_TRUE(clients[0]->waitFor(MsgType::HERO_STATS, m, WAIT_MS));
    EXPECT_TRUE(clients[0]->waitFor(MsgType::HERO_RECORD, m, WAIT_MS));
    CharacterValues back;
    // Reads the hero through the services and not from the dialog, which would only hand back what
    // was typed.
    ASSERT_EQ(services.readCharacter(id(0), back), ServiceResult::Done);
    EXPECT_EQ(back.name, "Renamed");
    EXPECT_EQ(back.characterClass, CLASS_ELF);
    for (int k = 0; k < CHARACTER_VALUES; ++k)
        EXPECT_EQ(back.values[k], 200 + k) << CHARACTER_VALUE_LABELS[k];

    // A class picked from the list is taken; an empty name is refused with a box and changes nothing.
    c.choose(CLASS, 3);
    d.apply(c, grid);
    ASSERT_EQ(services.readCharacter(id(0), back), ServiceResult::Done);
    EXPECT_EQ(back.characterClass, CLASS_FIRE_MAGE);
    c.text[NAME] = "";
    d.apply(c, grid);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // A refused name leaves the dialog open for another try, whereas a lost client ends it.
    EXPECT_FALSE(d.ended());
    ASSERT_EQ(services.readCharacter(id(0), back), ServiceResult::Done);
    EXPECT_EQ(back.name, "Renamed");
}

TEST_F(ControlCharacterThreaded, TheButtonsActOnTheHeroAndItsClient) {
    ASSERT_TRUE(live.started());
    ASSERT_TRUE(enterHeroes(live, 1, clients, WAIT_MS));
    ControlCharacterModel d = dialog(0);
    PageControls c;
    ASSERT_TRUE(d.open(c, grid));
    clients[0]->inbox().clear();

    d.act(CharacterAction::GiveGold);
    std::vector<int> piles;
    // Collects every gold pile in the backpack, testing for an empty slot before asking whether
    // the treasure is gold. Comparing with a list of one entry then proves both the amount and
    // that there is no second pile.
    ASSERT_TRUE(live.withHero(*clients[0], [&](Hero& h) {
        for (int s = 0; s < BACKPACK_SLOTS; ++s)
            if (Treasure* t = h.getInventoryItem(s); t && t->asGold()) piles.push_back(t->getAmount());
    }));
    EXPECT_EQ(piles, std::vector<int>{ConsoleServices::GIFT_GOLD});

    // The file is in place when the client hears that it was saved.
    d.act(CharacterAction::Save);
    ScriptedMsg m;
    ASSERT_TRUE(clients[0]->waitFor(MsgType::CHARACTER_SAVED, m, WAIT_MS));
    std::string file;
    // The path is worked out on the world's side because it goes through the server's client
    // record. The lambda fills a local variable by reference, so the check below relies on
    // runOnWorld coming back only after the lambda has run.
    ASSERT_TRUE(live.world().runOnWorld(
        [&] { file = accountStore().slotPath(live.server().findClient(id(0))->handler.account, 0); }));
    EXPECT_TRUE(std::filesystem::exists(file)) << file;

    c.text[MAP_NAME] = "DarkWood";
    c.text[MAP_X] = "12";
    c.text[MAP_Y] = "34";
    d.teleport(c);
    ASSERT_TRUE(clients[0]->waitFor(MsgType::GM_TELEPORT, m, WAIT_MS));
    // Byte 0 is the message type, followed by x and y as four bytes each; the map name is simply
    // searched for in the raw bytes.
    EXPECT_EQ(readTestInt(m.bytes, 1), 12);
    EXPECT_EQ(readTestInt(m.bytes, 5), 34);
    EXPECT_NE(std::string(m.bytes.begin(), m.bytes.end()).find("DarkWood"), std::string::npos);

    // Dropping and killing are judged here only by raising no box. Disconnect has to come last,
    // since it sends the client away.
    d.act(CharacterAction::DropEquipment);
    d.act(CharacterAction::Kill);
    EXPECT_TRUE(ui.boxes.empty());
    d.act(CharacterAction::Disconnect);
    ASSERT_TRUE(clients[0]->waitFor(MsgType::DISCONNECT, m, WAIT_MS));
    EXPECT_EQ(readTestInt(m.bytes, 1), 0);
}

TEST_F(ControlCharacterThreaded, AClientThatLeavesEndsTheDialogWithABox) {
    ASSERT_TRUE(live.started());
    ASSERT_TRUE(enterHeroes(live, 2, clients, WAIT_MS));
    // Press i is tried on client i, because each round uses up its client. Adding a press means
    // entering one more hero above.
    const std::vector<std::function<void(ControlCharacterModel&, PageControls&)>> presses = {
        [this](ControlCharacterModel& d, PageControls& c) { d.apply(c, grid); },
        [](ControlCharacterModel& d, PageControls&) { d.act(CharacterAction::Kill); },
    };
    for (size_t i = 0; i < presses.size(); ++i) {
        ControlCharacterModel d = dialog(static_cast<int>(i));
        PageControls c;
        ASSERT_TRUE(d.open(c, grid));
        // Taken before the lines are closed, because the wait below looks the client up by its
        // address.
        const std::string address = testClientAddress(static_cast<int>(i));
        clients[i]->closeLine();
        clients[i]->closeConnectBack();
        // The server notices the closed lines in its own time; a press before that could still
        // find the client and raise no box.
        ASSERT_TRUE(LiveServer::waitUntil([&] { return !live.hasClient(address); }, WAIT_MS)) << i;
        // Leaves only the box of this press to be counted.
        ui.boxes.clear();
        presses[i](d, c);
        ASSERT_EQ(ui.boxes.size(), 1u) << i;
        EXPECT_EQ(ui.boxes[0].caption, "Control Character");
        EXPECT_TRUE(d.ended()) << i;
        // A dialog opened for a client that is gone does not open.
        ControlCharacterModel late(services, d.clientId(), "StartMap", 19, 47);
        PageControls lc;
        // The id still comes from the ended dialog, so this looks for a client the server has
        // already dropped.
        EXPECT_FALSE(late.open(lc, grid));
        EXPECT_TRUE(late.ended());
    }
}

// Map Info, the game master's chat and the Control Character dialog in a loop on the console's
// thread while fifty players ping and chat.
TEST_F(ControlCharacterThreaded, TheWorldDialogsLoopWhileFiftyPlayersPlay) {
    ASSERT_TRUE(live.started());
    ASSERT_TRUE(enterHeroes(live, 50, clients, WAIT_MS));
    // Gathered before the console thread starts, so that thread never has to read clients, which
    // the main thread is working with.
    std::vector<int> ids;
    for (int i = 0; i < 50; ++i) ids.push_back(id(i));
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread console([&] {
        MapInfoModel mapInfo([this](std::vector<MapInfoRegion>& out) { return services.mapInfo(out); });
        GmChatModel chat(services);
        // The controls and the stats grid belong to this thread alone; the fixture's own grid
        // stays out of the loop.
        PageControls mc, gc;
        chat.open(gc);
        FakeGrid stats;
        while (!stop.load()) {
            mapInfo.tick(mc);
            gc.text[gm_chat_ids::OUTGOING] = "tick";
            chat.send(gc);
            chat.refreshPlayers(gc);
            chat.refreshIncoming(gc);
            // Takes the heroes in turn and starts over after the last: round 53 opens the dialog
            // on ids[3].
            ControlCharacterModel d(services, ids[static_cast<size_t>(rounds.load() % 50)], "StartMap", 19,
                                    47);
            PageControls c;
            if (d.open(c, stats)) {
                d.apply(c, stats);
                d.act(CharacterAction::GiveGold);
            }
            ++rounds;
        }
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int pongs = 0;
    // The time is looked at only between passes, so a pass that has begun still runs through all
    // fifty clients.
    while (std::chrono::steady_clock::now() < until) {
        for (auto& client : clients) {
            // A chat frame is built by hand: the type byte, an integer, then the text.
            auto frame = std::vector<unsigned char>{static_cast<unsigned char>(ClientMsgType::CHAT)};
            pushTestInt(frame, -2);
            pushTestString(frame, "x");
            client->sendFrame(frame);
            client->sendType(ClientMsgType::PING);
        }
        for (auto& client : clients) {
            ScriptedMsg m;
            // Each client has sent one ping in this pass and waits for its answer. Emptying the
            // inbox afterwards keeps an old PONG from being counted in the next pass and the inbox
            // from growing.
            if (client->waitFor(MsgType::PONG, m, WAIT_MS)) ++pongs;
            client->inbox().clear();
        }
    }
    // The thread must be stopped and joined before the boxes are read, as its dialogs could still
    // be adding to them.
    stop = true;
    console.join();
    EXPECT_GT(rounds.load(), 0);
    EXPECT_GT(pongs, 0);
    // Every dialog found its hero and every figure it wrote back was accepted.
    EXPECT_TRUE(ui.boxes.empty()) << (ui.boxes.empty() ? "" : ui.boxes[0].text);
    // Must be back at 0 once the console thread has finished its last dialog.
    EXPECT_EQ(live.server().cleanupLocked.load(), 0);
}

}  // namespace
