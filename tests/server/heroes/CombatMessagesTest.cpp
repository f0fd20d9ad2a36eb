// The walking and fighting messages of a client, through its dispatcher: paths and steps that
// the world allows or refuses, melee blows and their spacing, missiles of the dead, and the
// operator's hand-over of a client.
#include <gtest/gtest.h>

#include <initializer_list>

#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/MsgTypes.h"
#include "server/net/ClientMsgTypes.h"
#include "tests/server/heroes/CombatFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScriptedRandom.h"

namespace {

std::vector<unsigned char> message(int type, std::initializer_list<int> ints) {
    std::vector<unsigned char> m{static_cast<unsigned char>(type)};
    for (int v : ints) {
        unsigned char b[4];
        storeLE32(static_cast<uint32_t>(v), b);
        m.insert(m.end(), b, b + 4);
    }
    return m;
}

class CombatMessages : public CombatFixture {
protected:
    CombatMessages() { setMonster(2, 4, 100); }
    // The client's dispatcher runs the message; it must read all of it.
    void send(HeroPlayer& p, int type, std::initializer_list<int> ints) {
        const auto m = message(type, ints);
        EXPECT_EQ(p.client.handler.dispatch(m.data(), static_cast<int>(m.size())),
                  static_cast<int>(m.size()));
    }
    // The client plays the player's hero, and owns it from now on.
    static Hero& play(HeroPlayer& p) {
        Hero* h = p.hero.release();
        p.client.setHero(h);
        return *h;
    }
    static HeroMsg heroStep(const Hero& h) {
        return {MsgType::HERO_STEP, {h.getLocation().getX(), h.getLocation().getY()}, {}};
    }
    // A refused step walks the client's own figure back to the hero's cell.
    static HeroMsg walkedBack(const Hero& h) {
        return {MsgType::SPRITE_MOVE, {h.getSpriteId(), h.getLocation().getX(), h.getLocation().getY()}, {}};
    }
};

TEST_F(CombatMessages, MeleeBlowsAtLivingNeighboursOnly) {
    HeroPlayer& a = addPlayer(10, 10);
    HeroPlayer& b = addPlayer(14, 14);
    Hero& hero = play(a);
    setMonster(2, 4, 6);
    Monster& m = spawn(2, 10, 11);
    Monster& far = spawn(2, 10, 12);  // two rows down: not a neighbour
    const int aId = hero.getSpriteId(), mId = m.getSpriteId();
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::Low);
    a.received();
    b.received();

    rolls.push({1, 20});  // a hit of 5
    send(a, ClientMsgType::ATTACK_MELEE, {mId});
    EXPECT_EQ(b.received(), (std::vector<HeroMsg>{{MsgType::MELEE_ATTACK, {aId, mId}, {}},
                                                  {MsgType::MELEE_RESULT, {aId, mId, 0}, {}},
                                                  {MsgType::SPRITE_HIT_POINTS, {mId, 1}, {}}}));
    EXPECT_EQ(notes, (std::vector<std::string>{"melee 5", "attacked"}));

    // 500 ms later the blow comes too soon; two cells away it cannot reach.
    a.received();
    clock.advance(500);
    send(a, ClientMsgType::ATTACK_MELEE, {mId});
    clock.advance(1250);
    send(a, ClientMsgType::ATTACK_MELEE, {far.getSpriteId()});
    EXPECT_TRUE(a.received().empty());
    EXPECT_EQ(m.getBodyPoints(), 1);

    send(a, ClientMsgType::ATTACK_MELEE, {mId});
    EXPECT_EQ(typesOf(a.received()), (std::vector<int>{MsgType::MOVEMENT_STOPPED, MsgType::ENTITY_KILLED,
                                                       MsgType::EXPERIENCE, MsgType::COMBAT_RELEASE}));
    EXPECT_TRUE(m.isDead());

    // The corpse is no target.
    clock.advance(2000);
    send(a, ClientMsgType::ATTACK_MELEE, {mId});
    EXPECT_TRUE(a.received().empty());
    EXPECT_EQ(hero.getKills(), 1);
}

TEST_F(CombatMessages, StepsGoOnlyWhereTheHeroMay) {
    map.cell(11 + 12 * WIDTH).setWalkable(0);
    region = std::make_unique<Region>(&map, "Walls");
    HeroPlayer& p = addPlayer(10, 10);
    HeroPlayer& other = addPlayer(20, 20);
    Hero& h = play(p);
    spawn(2, 10, 12);
    h.unlockCell(30, 30);  // a closed link's centre
    p.received();
    other.received();

    struct Case {
        const char* what;
        int x, y;
    };
    const Case refused[] = {
        {"two cells away", 10, 14},
        {"onto a monster", 10, 12},
        {"own cell", 10, 10},
        {"beside a closed link", 29, 30},
    };
    for (const Case& c : refused) {
        send(p, ClientMsgType::PATH_STEP, {c.x, c.y, 0});
        EXPECT_EQ(p.received(), (std::vector<HeroMsg>{walkedBack(h)})) << c.what;
    }
    h.setLocation(Location(region.get(), 10, 11));
    p.received();
    send(p, ClientMsgType::PATH_STEP, {11, 12, 0});  // into a wall
    EXPECT_EQ(p.received(), (std::vector<HeroMsg>{walkedBack(h)}));
    EXPECT_TRUE(other.received().empty());
    // Outside the region: nothing at all.
    send(p, ClientMsgType::PATH_STEP, {-1, 5, 0});
    send(p, ClientMsgType::PATH_STEP, {5, HEIGHT, 0});
    EXPECT_TRUE(p.received().empty());

    // A step that may be taken: the others see it and the monsters near hear "stopped" for an
    // event they do not know.
    send(p, ClientMsgType::PATH_STEP, {10, 13, 7});
    EXPECT_EQ(h.getLocation(), Location(region.get(), 10, 13));
    EXPECT_EQ(other.received(),
              (std::vector<HeroMsg>{{MsgType::SPRITE_MOVE, {h.getSpriteId(), 10, 13}, {}}}));
    EXPECT_EQ(notes, (std::vector<std::string>{"hero stopped"}));
    EXPECT_EQ(region->occupantAt(10, 11), 0);
    EXPECT_EQ(region->occupantAt(10, 13), h.getSpriteId());

    // The dead and those between maps stay where they are.
    h.setMapChange(1);
    send(p, ClientMsgType::PATH_STEP, {10, 15, 0});
    h.setMapChange(0);
    h.setBodyPoints(0);
    send(p, ClientMsgType::PATH_STEP, {10, 15, 0});
    EXPECT_EQ(p.received(), (std::vector<HeroMsg>{heroStep(h), heroStep(h)}));
    EXPECT_EQ(h.getLocation(), Location(region.get(), 10, 13));
}

TEST_F(CombatMessages, WalkingAndStopping) {
    HeroPlayer& p = addPlayer(10, 10);
    Hero& h = play(p);
    send(p, ClientMsgType::WALK_PATH, {3, 10, 12, 10, 14, 500, 500});
    EXPECT_EQ(typesOf(p.received()), (std::vector<int>{MsgType::PATH_ACK}));
    EXPECT_EQ(h.getPathLength(), 2);  // the point outside the map is left out
    send(p, ClientMsgType::STOP_MOVING, {});
    EXPECT_EQ(typesOf(p.received()), (std::vector<int>{MsgType::MOVEMENT_STOPPED}));
    EXPECT_FALSE(h.isMoving());
}

TEST_F(CombatMessages, APlayerOnAWalkingMonstersDestinationLeavesItTheMonsters) {
    // The player steps onto the cell a monster walks to, then steps off again or stays there.
    for (const bool stays : {false, true}) {
        const int x = stays ? 20 : 10;
        HeroPlayer& p = addPlayer(x, 15);
        Hero& h = play(p);
        Monster& m = spawn(2, x, 10);
        QEL_Path way;
        way.addTail(x, 14);
        way.addTail(x, 12);
        m.getPath().setSteps(way);
        ASSERT_EQ(region->movingToAt(x, 14), m.getSpriteId());
        DiagCapture diag;
        send(p, ClientMsgType::PATH_STEP, {x, 14, 0});
        ASSERT_EQ(h.getLocation(), Location(region.get(), x, 14));
        EXPECT_EQ(region->movingToAt(x, 14), m.getSpriteId()) << stays;
        if (!stays) send(p, ClientMsgType::PATH_STEP, {x, 15, 0});
        m.continuePath();
        for (int i = 0; i < 40 && m.isMoving(); i++) after(250);
        EXPECT_FALSE(m.isMoving()) << stays;
        EXPECT_EQ(m.getLocation() == Location(region.get(), x, 14), !stays);
        // The walk ends with no reservation of the monster's left anywhere.
        for (int cy = 0; cy < region->getHeight(); cy++)
            for (int cx = 0; cx < region->getWidth(); cx++)
                EXPECT_NE(region->movingToAt(cx, cy), m.getSpriteId()) << cx << "," << cy << " " << stays;
        EXPECT_EQ(diag.out().find("ERROR"), std::string::npos) << diag.out();
    }
}

TEST_F(CombatMessages, TheDeadShootNothing) {
    HeroPlayer& p = addPlayer(10, 10);
    Hero& h = play(p);
    Monster& m = spawn(2, 10, 11);
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::Low);
    h.takeDamage(900);
    h.die();
    ASSERT_EQ(h.getActionState(), ACTION_RESPAWN);
    p.received();
    send(p, ClientMsgType::ATTACK_MISSILE, {m.getSpriteId()});
    send(p, ClientMsgType::ATTACK_MELEE, {m.getSpriteId()});
    EXPECT_EQ(h.getActionState(), ACTION_RESPAWN);
    EXPECT_TRUE(p.received().empty());
    EXPECT_TRUE(notes.empty());

    // Alive, the shot is scheduled and the monster knows it is aimed at.
    HeroPlayer& q = addPlayer(11, 11);
    Hero& archer = play(q);
    send(q, ClientMsgType::ATTACK_MISSILE, {m.getSpriteId()});
    EXPECT_EQ(archer.getActionState(), ACTION_MISSILE);
    EXPECT_EQ(notes, (std::vector<std::string>{"targeted"}));
}

TEST_F(CombatMessages, HandingTheClientOverNeedsTheOperatorsSetting) {
    HeroPlayer& p = addPlayer(10, 10);
    HeroPlayer& q = addPlayer(12, 12);
    Hero& own = play(p);
    Hero& taken = play(q);
    Hero spare(nullptr, Location(region.get(), 14, 14));
    region->addHero(&spare);
    spare.setBodyPoints(900);

    send(p, ClientMsgType::CONTROL_ENTITY, {spare.getSpriteId()});
    EXPECT_FALSE(own.isHandedOver());

    server().debugCommands = 1;
    send(p, ClientMsgType::CONTROL_ENTITY, {taken.getSpriteId()});  // another player's
    EXPECT_FALSE(own.isHandedOver());
    send(p, ClientMsgType::CONTROL_ENTITY, {spare.getSpriteId()});
    EXPECT_TRUE(own.isHandedOver());
    EXPECT_EQ(spare.getClient(), &p.client);
    EXPECT_EQ(p.client.getHero(), &own);  // the session still owns its own hero
    EXPECT_EQ(p.client.handler.actingHero(), &spare);
    // Once handed over, not again.
    send(q, ClientMsgType::CONTROL_ENTITY, {spare.getSpriteId()});
    EXPECT_EQ(spare.getClient(), &p.client);

    // The messages act on the hero the client plays now.
    send(p, ClientMsgType::PATH_STEP, {14, 16, 0});
    EXPECT_EQ(spare.getLocation(), Location(region.get(), 14, 16));

    // The session's end leaves the hero without a client.
    players.clear();
    EXPECT_EQ(spare.getClient(), nullptr);
}

}  // namespace
