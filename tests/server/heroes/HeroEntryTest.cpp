// Entering the world with GAME_COMMAND 142 on the sample world: a character is in the world
// once at most, entries that build heroes are bounded per session, and loading a character
// never puts an item on the ground: the level limits come before anything is attached, and a
// piece the hero may no longer wear stays with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/TimeReq.h"
#include "server/heroes/CharacterStore.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Treasure.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/server/heroes/HeroFixture.h"
#include "tests/support/CapturingSender.h"
#include "tests/support/CheapAccounts.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScriptedClient.h"
#include "tests/support/WorldFixture.h"
#include "tools/worldgen/WorldGen.h"

namespace {

struct Session {
    CapturingSender sent;
    ServedClient* client = nullptr;  // owned by the server's client table
    std::string user;

    std::vector<HeroMsg> received() {
        auto msgs = splitHeroMessages(sent.allPayloads());
        sent.clear();
        return msgs;
    }
    void send(const std::vector<unsigned char>& m) {
        client->processMessages(m.data(), static_cast<int>(m.size()));
    }
    void create(int slot, const std::string& name, int heroClass = CLASS_KNIGHT) {
        std::vector<unsigned char> m = {ClientMsgType::CREATE_CHARACTER};
        pushTestString(m, user);
        pushTestString(m, "pw");
        pushTestInt(m, slot);
        pushTestString(m, name);
        for (int v : {0, heroClass, 0, 0}) pushTestInt(m, v);
        send(m);
    }
    void enter(int slot) {
        std::vector<unsigned char> m = {ClientMsgType::GAME_COMMAND};
        pushTestInt(m, ClientMsgType::GAME_COMMAND_ENTER_WORLD);
        pushTestString(m, user);
        pushTestString(m, "pw");
        pushTestInt(m, slot);
        send(m);
    }
    Hero* hero() const { return client->getHero(); }
};

int countOf(const std::vector<HeroMsg>& msgs, int type) {
    return static_cast<int>(
        std::count_if(msgs.begin(), msgs.end(), [&](const HeroMsg& m) { return m.type == type; }));
}

const HeroMsg* findMsg(const std::vector<HeroMsg>& msgs, int type) {
    for (const HeroMsg& m : msgs)
        if (m.type == type) return &m;
    return nullptr;
}

class HeroEntry : public ::testing::Test {
protected:
    HeroEntry() {
        QEL_TimeReq::resetForTests();
        resetAccountStore(cheapAccountSettings());
        std::string error;
        EXPECT_TRUE(writeSampleWorld(world.baseDir(), &error)) << error;
        world.buildServer();
        ShapeMaps::unloadAll();
        EXPECT_NE(ShapeMaps::get().loadShapeMap(nullptr, "StartMap"), nullptr);
        start = Region::findByName("StartMap");
    }
    ~HeroEntry() override {
        for (auto& s : sessions) world.server().deleteClient(s->client->getId());
        sessions.clear();
        ShapeMaps::unloadAll();
        resetAccountStore();
        QEL_TimeReq::resetForTests();
    }

    // A session of the account past its version check.
    Session& connect(const std::string& user) {
        sessions.push_back(std::make_unique<Session>());
        Session& s = *sessions.back();
        s.user = user;
        s.client = world.server().connectClient(++lastId);
        s.client->msgBuffer()->setSender(&s.sent);
        s.client->handler.versionPassed = true;
        return s;
    }
    int groundItems() const {
        int n = 0;
        PtrListItem* c;
        for (Treasure* t = start->firstTreasure(c); t; t = start->nextTreasure(c)) ++n;
        return n;
    }
    std::string slotFile(const std::string& user, int slot) {
        std::string hex;
        for (unsigned char ch : user) {
            static const char digits[] = "0123456789abcdef";
            hex += digits[ch >> 4];
            hex += digits[ch & 15];
        }
        return world.readFile("characters/" + hex + "/" + std::to_string(slot) + ".dat");
    }

    FakeClock clock{100000};
    DiagCapture diag;
    WorldFixture world;
    Region* start = nullptr;
    int lastId = 300;
    std::vector<std::unique_ptr<Session>> sessions;
};

TEST_F(HeroEntry, ACharacterIsInTheWorldOnceAtMost) {
    Session& a = connect("ann");
    a.create(0, "Ann");
    a.enter(0);
    const auto entry = a.received();
    const HeroMsg* entered = findMsg(entry, MsgType::ENTER_GAME);
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->ints[0], 0);
    Hero* first = a.hero();
    ASSERT_TRUE(first);

    // A second session of the account: refused with a box and the disconnection, and nobody in
    // the region hears of it.
    Session& b = connect("ann");
    b.enter(0);
    const auto refusal = b.received();
    ASSERT_EQ(typesOf(refusal), (std::vector<int>{MsgType::MESSAGE_BOX, MsgType::DISCONNECT}));
    EXPECT_EQ(refusal[0].texts[0], "This character is in the world already.");
    EXPECT_EQ(refusal[1].ints[0], 0);
    EXPECT_EQ(b.hero(), nullptr);
    EXPECT_EQ(a.hero(), first);
    EXPECT_TRUE(a.received().empty());
    EXPECT_EQ(start->heroCount(), 1);

    // Its slot is not created over while the hero plays; another slot is.
    const std::string kept = slotFile("ann", 0);
    b.create(0, "Usurper");
    EXPECT_EQ(slotFile("ann", 0), kept);
    EXPECT_TRUE(diag.contains("CREATE_CHARACTER - the character of slot 0 is in the world; not replaced\n"));
    b.create(1, "Second");
    EXPECT_FALSE(slotFile("ann", 1).empty());
    b.enter(1);
    EXPECT_TRUE(findMsg(b.received(), MsgType::ENTER_GAME));
    EXPECT_EQ(start->heroCount(), 2);

    // Once the first session is gone, the character may enter again.
    world.server().deleteClient(a.client->getId());
    sessions.erase(sessions.begin());
    Session& c = connect("ann");
    c.enter(0);
    EXPECT_TRUE(findMsg(c.received(), MsgType::ENTER_GAME));
    EXPECT_TRUE(c.hero());
}

TEST_F(HeroEntry, EntriesThatRebuildTheHeroAreBounded) {
    Session& a = connect("ann");
    a.create(0, "Ann");
    a.create(1, "Other");
    a.enter(0);
    Session& b = connect("bob");
    b.create(0, "Bob");
    b.enter(0);
    ASSERT_TRUE(a.hero() && b.hero());
    a.received();
    b.received();

    // Entering again replaces the hero in play a few times at once (the first entry took one of
    // three), then nothing changes and nobody is told; switching characters counts the same.
    auto rebuilt = [&](int entries, bool switching) {
        int built = 0;
        for (int k = 0; k < entries; ++k) {
            Hero* before = a.hero();
            a.enter(switching ? 1 - before->getCharacterSlot() : before->getCharacterSlot());
            const bool replaced = a.hero() != before;
            EXPECT_EQ(countOf(a.received(), MsgType::ENTER_GAME), replaced ? 1 : 0);
            EXPECT_EQ(countOf(b.received(), MsgType::SPRITE_APPEAR), replaced ? 1 : 0);
            built += replaced ? 1 : 0;
        }
        return built;
    };
    EXPECT_EQ(rebuilt(20, false), 2);
    clock.advance(11000);  // one more every ten seconds
    EXPECT_EQ(rebuilt(10, true), 1);
    EXPECT_EQ(start->heroCount(), 2);
}

TEST_F(HeroEntry, LoadingNeverPutsItemsOnTheGround) {
    // A character whose shield its class may no longer wear, with a full backpack.
    AccountSession account;
    ASSERT_EQ(accountStore().login(account, "", "ann", "pw", true), AccountResult::CREATED);
    {
        ServedClient holder(999);
        Hero h(&holder);
        h.setOffline(1);
        for (int k = 0; k < BACKPACK_SLOTS; ++k) ASSERT_TRUE(h.placeBackpackItem(new Helm(0, nullptr, 0), k));
        h.takeTreasure(new Shield(0, nullptr, 0, 0));
        ASSERT_TRUE(h.getEquipment(EQUIP_SHIELD));
        ASSERT_TRUE(saveHero(h, account, 0));
        CharacterRecord record;
        ASSERT_TRUE(loadCharacterRecord(account, 0, record));
        record.heroClass = CLASS_MENTOR;
        ASSERT_TRUE(saveCharacterRecord(account, 0, record));
    }
    const int before = groundItems();
    world.server().minLevel = 2;
    world.server().maxLevel = 10;
    for (int k = 0; k < 3; ++k) {
        Session& s = connect("ann");
        s.enter(0);
        const auto answer = s.received();
        const HeroMsg* refused = findMsg(answer, MsgType::ENTER_GAME);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->ints[0], 2);
        EXPECT_EQ(s.hero(), nullptr);
    }
    EXPECT_EQ(groundItems(), before);

    // Without limits it enters, the shield stays with it, and its save writes the shield back.
    world.server().minLevel = 1;
    Session& s = connect("ann");
    s.enter(0);
    ASSERT_TRUE(s.hero());
    EXPECT_EQ(groundItems(), before);
    ASSERT_TRUE(s.hero()->getEquipment(EQUIP_SHIELD));
    EXPECT_TRUE(s.hero()->getEquipment(EQUIP_SHIELD)->asShield());
    std::vector<unsigned char> save = {ClientMsgType::SAVE_CHARACTER};
    for (int v : {0, 1, 0, 0, 0, 0, 0, 0}) pushTestInt(save, v);
    s.send(save);
    EXPECT_TRUE(findMsg(s.received(), MsgType::CHARACTER_SAVED));
    CharacterRecord record;
    ASSERT_TRUE(loadCharacterRecord(account, 0, record));
    int shields = 0;
    for (Treasure* t : record.equipment) shields += t && t->asShield() ? 1 : 0;
    EXPECT_EQ(shields, 1);

    // A damaged file with a piece that has no place at all: the entry is refused, nothing goes
    // to the ground and the file keeps the piece.
    world.server().deleteClient(s.client->getId());
    sessions.pop_back();
    record.equipment[0] = new Helm(0, nullptr, 0);  // a helm stored as a ring, beside the helm
    record.equipment[2] = new Helm(0, nullptr, 0);
    ASSERT_TRUE(saveCharacterRecord(account, 0, record));
    const std::string damaged = slotFile("ann", 0);
    Session& d = connect("ann");
    d.enter(0);
    EXPECT_EQ(typesOf(d.received()).back(), MsgType::DISCONNECT);
    EXPECT_EQ(d.hero(), nullptr);
    EXPECT_EQ(groundItems(), before);
    EXPECT_EQ(slotFile("ann", 0), damaged);
}

}  // namespace
