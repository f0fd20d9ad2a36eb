// The console's services on a live server: player rows, the chat log and the game master's
// chat, the Map Info walk, the character editor and its actions, each run on the world thread
// while players play; and a crowd that keeps playing while the services run in a loop.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "qel/foundation/MsgTypes.h"
#include "server/heroes/AccountStore.h"
#include "server/heroes/Hero.h"
#include "server/heroes/items/Gold.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/ServedClient.h"
#include "server/world/ConsoleServices.h"
#include "server/world/GameServer.h"
#include "server/world/Region.h"
#include "tests/server/net/LiveServerFixture.h"
#include "tests/support/CheapAccounts.h"
#include "tools/worldgen/WorldGen.h"

namespace {

// The limit of a single wait, not a pause: a wait ends as soon as what it waits for has come.
constexpr int WAIT_MS = 10000;

// Holds a running server with a sample world, the console's services on top of it and scripted
// clients as the players. The services are built on the server of live, so live is declared first
// and destroyed last.
class ConsoleServicesThreaded : public ::testing::Test {
protected:
    ConsoleServicesThreaded() : live([](WorldFixture& w) { ASSERT_TRUE(writeSampleWorld(w.baseDir())); }) {
        // The account store is replaced before any client logs in, so accounts made by enter go
        // into the one set up here. The layouts tell ScriptedClient the fields of each message,
        // one letter per field: HERO_RECORD has two s and then 32 i, CHARACTER_SAVED none.
        resetAccountStore(cheapAccountSettings());
        for (const auto& [type, fields] :
             std::vector<std::pair<int, std::string>>{{MsgType::HERO_RECORD, "ss" + std::string(32, 'i')},
                                                      {MsgType::HERO_STATS, std::string(25, 'i')},
                                                      {MsgType::CHAT_MESSAGE, "iss"},
                                                      {MsgType::GOLD_PILE, "ii"},
                                                      {MsgType::UPDATE_HERO_SPRITE, "ii"},
                                                      {MsgType::SPRITE_APPEAR, "iiiiiiisii"},
                                                      {MsgType::PLAYER_LIST_ENTRY, "iis"},
                                                      {MsgType::CHARACTER_SAVED, ""}})
            ScriptedClient::setLayout(type, fields);
    }
    // The clients go first, while server and store are still there. Left to the members' own
    // destruction, they would outlive the reset of the store.
    ~ConsoleServicesThreaded() override {
        clients.clear();
        resetAccountStore();
    }

    // count sessions, each with a logged-in account and a hero on the start map.
    void enter(int count) { ASSERT_TRUE(enterHeroes(live, count, clients, WAIT_MS)); }
    // The position in clients isn't the id the server knows a player by; calls to the services
    // need the id.
    int id(int i) { return static_cast<int>(clients[i]->clientId()); }

    LiveServer live;
    ConsoleServices services{live.server(), 5000};
    std::vector<std::unique_ptr<ScriptedClient>> clients;
};

}  // namespace

TEST(ConsoleTexts, ClassNamesAndNpcRoles) {
    // Position 3 has no class of its own and shares the text Error with numbers outside 0 to 9.
    const char* const classes[] = {"Knight",     "Paladin",  "Reaver", "Error",  "Fire Mage",
                                   "Earth Mage", "Air Mage", "Elf",    "Mentor", "Mrem"};
    for (int c = 0; c < 10; ++c) EXPECT_STREQ(heroClassName(c), classes[c]);
    EXPECT_STREQ(heroClassName(-1), "Error");
    EXPECT_STREQ(heroClassName(10), "Error");
    // The pairs sit on both sides of the edges: 1998 has a label and 1999 none, 21 has one and 22
    // none. A role without a label gives an empty text, not Error as with the classes.
    const std::pair<int, const char*> roles[] = {{23, "Text Giver"},
                                                 {1998, "Text Giver"},
                                                 {1999, ""},
                                                 {2000, "Family Giver"},
                                                 {3000, "Family Giver"},
                                                 {9999, "Peace Keeper"},
                                                 {5000, "Quest Giver"},
                                                 {0, "Quest Taker"},
                                                 {17, "Armor"},
                                                 {21, "Magic"},
                                                 {22, ""},
                                                 {4000, ""}};
    for (auto [role, label] : roles) EXPECT_STREQ(npcRoleLabel(role), label) << role;
}

TEST_F(ConsoleServicesThreaded, PlayerRowsShowEachHerosFigures) {
    ASSERT_TRUE(live.started());
    enter(2);
    ASSERT_TRUE(live.world().runOnWorld([&] {
        // The heroes belong to the world thread, so they are changed inside runOnWorld. The
        // pointer is used only within this call, since a hero may be gone once the world has moved
        // on.
        Hero* a = live.server().findClient(id(0))->getHero();
        a->setCharacterClass(CLASS_ELF);
        a->setExperience(1234);
        a->setKills(7);
        a->setPlayerKills(2);
        a->setLevel(9);
        live.server().findClient(id(0))->user = "ann";
        live.server().findClient(id(1))->getHero()->setCharacterClass(CLASS_UNUSED);
    }));
    EXPECT_EQ(services.act(id(0), CharacterAction::GiveGold), ServiceResult::Done);
    std::vector<PlayerRow> rows;
    ASSERT_EQ(services.playerRows(rows), ServiceResult::Done);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].clientId, id(0));
    EXPECT_EQ(rows[0].name, "P0");
    EXPECT_EQ(rows[0].className, "Elf");
    EXPECT_EQ(rows[0].level, 9);
    EXPECT_EQ(rows[0].userName, "ann");
    EXPECT_EQ(rows[0].bodyPoints, 900);
    EXPECT_EQ(rows[0].experience, 1234);
    EXPECT_EQ(rows[0].kills, 7);
    EXPECT_EQ(rows[0].playerKills, 2);
    // Equal to the gift alone, so the hero carried no gold before it.
    EXPECT_EQ(rows[0].gold, ConsoleServices::GIFT_GOLD);
    EXPECT_EQ(rows[1].className, "Error");
    EXPECT_EQ(services.act(12345, CharacterAction::Kill), ServiceResult::NoHero);

    // A backpack full of full piles has no room for the gift: it is not made (nor leaked).
    ASSERT_TRUE(live.world().runOnWorld([&] {
        Hero* b = live.server().findClient(id(1))->getHero();
        // Slots already in use are left as they are, and the free ones get a pile at its limit, so
        // that the gift can neither join a pile nor start one.
        for (int slot = 0; slot < BACKPACK_SLOTS; ++slot) {
            if (b->getInventoryItem(slot)) continue;
            auto* pile = new Gold(0, nullptr, -1);
            pile->setAmount(GOLD_PILE_LIMIT);
            // A placed pile belongs to the hero; one that was turned away still belongs to this
            // code and has to be deleted here.
            if (!b->placeBackpackItem(pile, slot)) delete pile;
        }
    }));
    ASSERT_EQ(services.playerRows(rows), ServiceResult::Done);
    // Compared with the amount before rather than a fixed number: the refusal must leave the gold
    // unchanged, however many slots were free.
    const int carried = rows[1].gold;
    EXPECT_EQ(services.act(id(1), CharacterAction::GiveGold), ServiceResult::Refused);
    ASSERT_EQ(services.playerRows(rows), ServiceResult::Done);
    EXPECT_EQ(rows[1].gold, carried);
}

TEST_F(ConsoleServicesThreaded, ChatLogKeepsFiftyOneLinesAndTheGameMasterIsHeard) {
    ASSERT_TRUE(live.started());
    enter(2);
    for (int i = 1; i <= 53; ++i)
        ASSERT_EQ(services.gameMasterChat(-2, "line " + std::to_string(i)), ServiceResult::Done);
    std::vector<std::string> log;
    ASSERT_EQ(services.chatLog(log), ServiceResult::Done);
    ASSERT_EQ(log.size(), 51u);
    EXPECT_EQ(log.front(), "Game Master->line 3");
    EXPECT_EQ(log.back(), "Game Master->line 53");
    // A player's own line, in the same form.
    auto chat = std::vector<unsigned char>{static_cast<unsigned char>(ClientMsgType::CHAT)};
    pushTestInt(chat, -2);
    pushTestString(chat, "hi gm");
    ASSERT_TRUE(clients[0]->sendFrame(chat));
    // The player's line goes through the socket and the world thread, so it is polled for, unlike
    // the lines above, which are in the log when gameMasterChat returns. The log was full, so the
    // new line pushes out another and the size stays 51.
    ASSERT_TRUE(LiveServer::waitUntil(
        [&] { return services.chatLog(log) == ServiceResult::Done && log.back() == "P0->hi gm"; }, WAIT_MS));
    EXPECT_EQ(log.size(), 51u);
    // To one player only; the other hears nothing more.
    ASSERT_EQ(services.gameMasterChat(id(1), "psst"), ServiceResult::Done);
    ScriptedMsg m;
    bool heard = false;
    // The earlier chat lines may still be ahead in this inbox, so messages are taken out until the
    // private one turns up. m then still holds it for the check of the number behind its type
    // byte.
    while (!heard && clients[1]->waitFor(MsgType::CHAT_MESSAGE, m, WAIT_MS)) {
        heard = m.bytes.size() > 5 &&
                std::string(m.bytes.begin(), m.bytes.end()).find("psst") != std::string::npos;
    }
    EXPECT_TRUE(heard);
    EXPECT_EQ(readTestInt(m.bytes, 1), -2);
    EXPECT_EQ(services.gameMasterChat(424242, "nobody"), ServiceResult::NoHero);
    // The broadcast: a box from the game master for every player.
    ASSERT_EQ(services.broadcast("This sever will shutdown in 10 Minutes."), ServiceResult::Done);
    // Both the text and the title have to be in the box. The text is compared exactly as it was
    // passed in, so the spelling here must match the call.
    for (auto& c : clients) {
        ASSERT_TRUE(c->waitFor(MsgType::MESSAGE_BOX, m, WAIT_MS));
        const std::string bytes(m.bytes.begin(), m.bytes.end());
        EXPECT_NE(bytes.find("This sever will shutdown in 10 Minutes."), std::string::npos);
        EXPECT_NE(bytes.find("Message from Game Master"), std::string::npos);
    }
    ASSERT_EQ(services.clearChatLog(), ServiceResult::Done);
    ASSERT_EQ(services.chatLog(log), ServiceResult::Done);
    EXPECT_TRUE(log.empty());
}

TEST_F(ConsoleServicesThreaded, TheEditorWritesItsValuesAndKeepsAnElfAnElf) {
    ASSERT_TRUE(live.started());
    enter(1);
    ASSERT_TRUE(live.world().runOnWorld(
        [&] { live.server().findClient(id(0))->getHero()->setCharacterClass(CLASS_ELF); }));
    CharacterValues v;
    ASSERT_EQ(services.readCharacter(id(0), v), ServiceResult::Done);
    EXPECT_EQ(v.name, "P0");
    EXPECT_EQ(v.characterClass, CLASS_ELF);
    // Each value gets a number of its own, 101 for the first and 106 for the sixth, so two fields
    // exchanged on writing or reading would show.
    for (int k = 0; k < CHARACTER_VALUES; ++k) v.values[k] = 101 + k;
    v.name = "Renamed";
    // Emptied before the write, so the two messages awaited below are sent because of it and
    // aren't left from entering the world.
    clients[0]->inbox().clear();
    ASSERT_EQ(services.writeCharacter(id(0), v), ServiceResult::Done);
    ScriptedMsg m;
    EXPECT_TRUE(clients[0]->waitFor(MsgType::HERO_STATS, m, WAIT_MS));
    EXPECT_TRUE(clients[0]->waitFor(MsgType::HERO_RECORD, m, WAIT_MS));
    CharacterValues back;
    ASSERT_EQ(services.readCharacter(id(0), back), ServiceResult::Done);
    EXPECT_EQ(back.name, "Renamed");
    EXPECT_EQ(back.characterClass, CLASS_ELF);
    for (int k = 0; k < CHARACTER_VALUES; ++k)
        EXPECT_EQ(back.values[k], 101 + k) << CHARACTER_VALUE_LABELS[k];

    // Each case changes a single thing in a copy of values that were just read back, so the
    // refusal can only come from that change.
    const std::pair<const char*, std::function<void(CharacterValues&)>> refused[] = {
        {"class 3", [](CharacterValues& c) { c.characterClass = CLASS_UNUSED; }},
        {"class 12", [](CharacterValues& c) { c.characterClass = 12; }},
        {"gender 2", [](CharacterValues& c) { c.gender = 2; }},
        {"no name", [](CharacterValues& c) { c.name.clear(); }},
    };
    for (const auto& [what, change] : refused) {
        CharacterValues bad = back;
        change(bad);
        EXPECT_EQ(services.writeCharacter(id(0), bad), ServiceResult::Refused) << what;
    }
    // Run after the refusals: a change to another valid class is still accepted, so it is the
    // value that was refused and not the change of class.
    back.characterClass = CLASS_MREM;
    EXPECT_EQ(services.writeCharacter(id(0), back), ServiceResult::Done);
}

TEST_F(ConsoleServicesThreaded, ActionsRunOnTheWorldAndReachTheClient) {
    ASSERT_TRUE(live.started());
    enter(1);
    clients[0]->inbox().clear();
    ASSERT_EQ(services.act(id(0), CharacterAction::Save), ServiceResult::Done);
    ScriptedMsg m;
    EXPECT_TRUE(clients[0]->waitFor(MsgType::CHARACTER_SAVED, m, WAIT_MS));
    // The message alone would not prove a save, so the file of slot 0 is looked for as well.
    EXPECT_TRUE(std::filesystem::exists(
        accountStore().slotPath(live.server().findClient(id(0))->handler.account, 0)));
    ASSERT_EQ(services.act(id(0), CharacterAction::DropEquipment), ServiceResult::Done);
    ASSERT_EQ(services.act(id(0), CharacterAction::Kill), ServiceResult::Done);
    // Disconnect comes last of the actions, because the ones before it need the hero in the world.
    ASSERT_EQ(services.act(id(0), CharacterAction::Disconnect), ServiceResult::Done);
    ASSERT_TRUE(clients[0]->waitFor(MsgType::DISCONNECT, m, WAIT_MS));
    EXPECT_EQ(readTestInt(m.bytes, 1), 0);

    std::vector<MapInfoRegion> regions;
    ASSERT_EQ(services.mapInfo(regions), ServiceResult::Done);
    ASSERT_FALSE(regions.empty());
    const MapInfoRegion* start = nullptr;
    for (const MapInfoRegion& r : regions)
        if (r.name == "StartMap") start = &r;
    // The pointer leads into regions, which isn't changed after the search. A walk that missed the
    // start map leaves it null, and the test stops here before using it.
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->links.empty());
    // Whatever the walk and the actions did to cleanupLocked, it must be back at 0 once they have
    // returned.
    EXPECT_EQ(live.server().cleanupLocked.load(), 0);
}

// Fifty players ping, chat and walk nowhere while the console's services run in a loop: every
// service answers, nothing races (this suite also runs under the thread sanitizer).
TEST_F(ConsoleServicesThreaded, FiftyPlayersPlayWhileTheServicesLoop) {
    ASSERT_TRUE(live.started());
    enter(50);
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0}, failures{0};
    // Only this thread raises the counters, and the main thread reads them for its checks after
    // the join.
    std::thread console([&] {
        while (!stop.load()) {
            std::vector<PlayerRow> rows;
            std::vector<std::string> log;
            std::vector<MapInfoRegion> regions;
            CharacterValues v;
            // Takes the players in turn: round 0 serves the first, round 49 the last, round 53 the
            // fourth.
            const int who = id(rounds.load() % 50);
            // The && stops at the first service that doesn't answer Done, so a bad round counts as
            // one failure and its later services aren't called.
            bool ok = services.playerRows(rows) == ServiceResult::Done &&
                      services.chatLog(log) == ServiceResult::Done &&
                      services.mapInfo(regions) == ServiceResult::Done &&
                      services.readCharacter(who, v) == ServiceResult::Done &&
                      services.writeCharacter(who, v) == ServiceResult::Done &&
                      services.act(who, CharacterAction::GiveGold) == ServiceResult::Done &&
                      services.gameMasterChat(-1, "tick") == ServiceResult::Done;
            if (!ok) ++failures;
            ++rounds;
        }
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int pongs = 0;
    while (std::chrono::steady_clock::now() < until) {
        // All players send before any answer is awaited, so the server has the chat lines and
        // pings of the whole crowd at once rather than one player's at a time.
        for (size_t i = 0; i < clients.size(); ++i) {
            auto chat = std::vector<unsigned char>{static_cast<unsigned char>(ClientMsgType::CHAT)};
            pushTestInt(chat, -2);
            pushTestString(chat, "x");
            clients[i]->sendFrame(chat);
            clients[i]->sendType(ClientMsgType::PING);
        }
        for (auto& c : clients) {
            ScriptedMsg m;
            if (c->waitFor(MsgType::PONG, m, WAIT_MS)) ++pongs;
            // Emptied each time, or the chat of fifty players and the ticks of the console would
            // pile up in every inbox.
            c->inbox().clear();
        }
    }
    // The console thread finishes the round it is in before it sees this, so the counters are
    // final only after the join.
    stop = true;
    console.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(rounds.load(), 3);
    // One trip around the crowd gives at most 50 answers, so more than 50 means that players were
    // still being answered on a second trip.
    EXPECT_GT(pongs, 50);
    std::printf("[ info ] %d service rounds, %d PONGs in 3 s\n", rounds.load(), pongs);
}
