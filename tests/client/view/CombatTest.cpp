// Fights on the shown map through the client's dispatcher: blows and their results, deaths,
// arrows and spells in flight (also when a figure or the map goes meanwhile), spell effects,
// the teleports and the messages' checks of what they name.
#include <gtest/gtest.h>

#include <algorithm>

#include "OrrinClient/ClientTables.h"
#include "client/view/CMagicSpell.h"
#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "platform/sound/VirtualSoundDevice.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/graphics/DSoundEngine.h"
#include "qel/graphics/QEL_AnimatedShape.h"
#include "qel/graphics/SoundChannel.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "qel/graphics/map/QEL_MissileSprite.h"
#include "tests/client/view/ViewFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScriptedRandom.h"
#include "tools/assetgen/SoundAssets.h"

namespace {

constexpr int HERO_ID = 5, MONSTER = 120, BOWMAN = 40, KILL = 999999;
constexpr int EFFECT_SMALL = 210, EFFECT_SMALL2 = 212;

// A picture of a fixed size that records where it is drawn.
class ProbeShape : public QEL_BaseShape {
public:
    ProbeShape(int w, int h) : w_(w), h_(h) {}
    int getWidth() override { return w_; }
    int getHeight() override { return h_; }
    void draw(int x, int y) override { drawnX = x, drawnY = y, ++draws; }
    void drawOpaque(int x, int y) override { draw(x, y); }
    void drawScaled(int, int, int, int) override {}
    int hasTransparency() override { return 0; }
    QEL_Color getTransparentColor() override { return QEL_Color(); }
    PaletteEntry* getPalette() override { return nullptr; }
    int isTransparentAt(int, int) override { return 0; }
    void getBounds(int& l, int& t, int& r, int& b) override { l = 0, t = 0, r = w_, b = h_; }
    int drawnX = 0, drawnY = 0, draws = 0;

private:
    int w_, h_;
};

class CombatTest : public ::testing::Test {
protected:
    CombatTest() {
        f.writeCharacter(0);
        f.writeCharacter(MONSTER);
        f.writeCharacter(BOWMAN);
        f.writeTable(ClientMap::INTERFACE_TABLE, 20, true);
        f.writeTable(187, 8, true);
        f.writeTable(196, 8, true);
        f.writeTable(EFFECT_SMALL, 31, true);
        f.writeTable(EFFECT_SMALL2, 31, true);
        f.writeTable(286, 104, true);
        // The connection is up for the whole fight, however long the clock runs.
        f.g().connectionState = CONN_ESTABLISHED;
        f.view->killTimer(TIMER_CONNECTION_WATCH);
        f.view->killTimer(TIMER_DEAD_COUNT);
        f.download(40, 80);
        f.placeHero(HERO_ID, 10, 20);
        f.takeSent();
    }
    ClientMap& map() { return clientMap(); }
    ClientSprite* hero() { return map().getHeroSprite(); }
    ClientSprite* figure(int id) { return dynamic_cast<ClientSprite*>(map().getIsoMap()->findSprite(id)); }
    ClientSprite* monster(int id, int col, int row, int character = MONSTER) {
        f.appear(id, col, row, character);
        return figure(id);
    }
    // Hands a message to the dispatcher as one payload.
    void dispatch(const Payload& p) {
        MsgFields fields;
        f.g().dispatchPayload(p.bytes.data(), static_cast<int>(p.bytes.size()), fields);
    }
    void message(int type, std::initializer_list<int> ints) { dispatch(Payload().type(type).ints(ints)); }
    int flights() {
        int n = 0;
        PtrListItem* it = nullptr;
        for (QEL_BaseSprite* s = map().getIsoMap()->firstSprite(it); s; s = map().getIsoMap()->nextSprite(it))
            if (dynamic_cast<QEL_MissileSprite*>(s)) ++n;
        return n;
    }
    // Moves the clock on in small steps until the condition holds (at most ms).
    bool runUntil(const std::function<bool()>& done, uint32_t ms = 5000) {
        for (uint32_t t = 0; t < ms; t += 10) {
            if (done()) return true;
            f.advance(10, 10);
        }
        return done();
    }
    int sentCount(int type) {
        int n = 0;
        for (const SentMessage& m : f.takeSent()) n += m.type == type;
        return n;
    }
    ViewFixture f;
};

TEST_F(CombatTest, BlowsHitsMissesAndDeaths) {
    int cols[4], rows[4];
    map().getIsoMap()->getNeighbours4(10, 20, cols, rows, 1);
    ClientSprite* mob = monster(50, cols[1], rows[1]);
    ASSERT_NE(mob, nullptr);
    // The own hero is held by any blow at it, even from a figure the client does not know.
    message(MsgType::MELEE_ATTACK, {777, HERO_ID});
    EXPECT_EQ(f.g().heldInMelee, 1);
    message(MsgType::MELEE_ATTACK, {50, HERO_ID});
    EXPECT_EQ(mob->getAction(), ClientSprite::ATTACKING);
    EXPECT_EQ(mob->getDirection(), 4);  // the hero lies up left of it

    map().attackSprite(mob);
    ASSERT_EQ(sentCount(ClientMsgType::ATTACK_MELEE), 1);
    // A miss plays no recoil; a hit does, once, and a second hit does not restart it.
    message(MsgType::MELEE_RESULT, {HERO_ID, 50, 1});
    EXPECT_NE(mob->getAction(), ClientSprite::RECOILING);
    message(MsgType::MELEE_RESULT, {HERO_ID, 50, 0});
    EXPECT_EQ(mob->getAction(), ClientSprite::RECOILING);
    mob->getAnimation()->setCurrentFrame(3);
    message(MsgType::MELEE_RESULT, {HERO_ID, 50, 0});
    EXPECT_EQ(mob->getAnimation()->getIndex(), 3);
    // A hit from a figure whose target it is not changes nothing.
    ClientSprite* other = monster(51, 20, 30);
    message(MsgType::MELEE_RESULT, {51, HERO_ID, 0});
    EXPECT_NE(hero()->getAction(), ClientSprite::RECOILING);

    // A death of another figure keeps the pending action; the figure ends on its last frame.
    f.g().pendingAction = ClientMap::NO_PENDING;
    message(MsgType::ENTITY_KILLED, {50, 1});
    EXPECT_TRUE(mob->isDead());
    EXPECT_EQ(f.g().heldInMelee, 0);
    EXPECT_EQ(f.g().pendingAction, ClientMap::NO_PENDING);
    EXPECT_EQ(ClientSprite::isAttacking(), 0);
    f.advance(3000, 20);
    QEL_AnimatedShape* a = mob->getAnimation();
    EXPECT_EQ(a->getIndex(), a->getFrameCount() - 1);
    // The own hero's death asks for the respawn after the next download.
    message(MsgType::ENTITY_KILLED, {HERO_ID, 1});
    EXPECT_EQ(f.g().pendingAction, ClientMsgType::GAME_COMMAND_RETURN_AFTER_DEATH);
    (void)other;
}

TEST_F(CombatTest, ArrowsKillHitOrFlyOnByTheirValue) {
    ClientSprite* archer = monster(60, 10, 30, BOWMAN);
    ASSERT_NE(archer, nullptr);
    message(MsgType::MISSILE_ATTACK, {60, HERO_ID, KILL});
    EXPECT_EQ(archer->getAction(), ClientSprite::ATTACKING);
    ASSERT_TRUE(runUntil([&] { return flights() == 1; }));
    ASSERT_TRUE(runUntil([&] { return flights() == 0; }));
    EXPECT_TRUE(hero()->isDead());

    // A value of 0 flies on past the target and does nothing.
    ClientSprite* mob = monster(61, 14, 30);
    message(MsgType::MISSILE_ATTACK, {60, 61, 0});
    ASSERT_TRUE(runUntil([&] { return flights() == 1; }));
    ASSERT_TRUE(runUntil([&] { return flights() == 0; }));
    EXPECT_FALSE(mob->isDead());
    EXPECT_NE(mob->getAction(), ClientSprite::RECOILING);

    // A figure without a bow does not shoot.
    DiagCapture diag;
    message(MsgType::MISSILE_ATTACK, {61, 60, 5});
    EXPECT_TRUE(diag.contains("ERROR - missile attacking without a bow!!!!\n"));
}

TEST_F(CombatTest, FiguresOrTheMapGoingWhileShotsAndSpellsFly) {
    struct Case {
        const char* what;
        int gone;  // 0 the shooter, 1 the target, 2 the map switches
        bool spell;
    } cases[] = {
        {"shooter removed", 0, false},     {"target removed", 1, false},
        {"map switched", 2, false},        {"caster removed", 0, true},
        {"spell target removed", 1, true}, {"map switched under a spell", 2, true},
    };
    for (const Case& c : cases) {
        ClientSprite* shooter = monster(70, 10, 34, BOWMAN);
        ClientSprite* target = monster(71, 14, 40);
        ASSERT_TRUE(shooter && target) << c.what;
        if (c.spell)
            message(MsgType::SPELL_EFFECT, {70, 71, 5, 0, 3, EFFECT_SMALL, 0});
        else
            message(MsgType::MISSILE_ATTACK, {70, 71, 7});
        ASSERT_TRUE(runUntil([&] { return flights() == 1; })) << c.what;
        if (c.gone == 2) {
            f.download(40, 80);
            f.placeHero(HERO_ID, 10, 20);
        } else {
            message(MsgType::SPRITE_REMOVE, {c.gone == 0 ? 70 : 71});
        }
        f.advance(3000, 10);
        EXPECT_EQ(flights(), 0) << c.what;
        if (ClientSprite* left = figure(c.gone == 0 ? 71 : 70)) EXPECT_FALSE(left->isDead()) << c.what;
        message(MsgType::SPRITE_REMOVE, {70});
        message(MsgType::SPRITE_REMOVE, {71});
    }
}

TEST_F(CombatTest, SpellsFlyThenPlayOneSharedEffect) {
    ClientSprite* a = monster(80, 10, 30);
    ClientSprite* b = monster(81, 16, 30);
    message(MsgType::SPELL_EFFECT, {HERO_ID, 80, 5, 0, 3, EFFECT_SMALL, 0});
    EXPECT_EQ(hero()->spellReady, 3);
    ASSERT_EQ(flights(), 1);
    ASSERT_TRUE(runUntil([&] { return a->getSpellSprite() != nullptr; }));
    EXPECT_EQ(flights(), 0);
    EXPECT_EQ(a->getAction(), ClientSprite::RECOILING);
    EXPECT_EQ(a->getSpellSprite()->effectNumber, EFFECT_SMALL);
    EXPECT_NE(a->getSpellSprite()->getShape(), nullptr);
    // The next effect on another figure takes the one animation: the first shows nothing.
    message(MsgType::SPELL_EFFECT, {HERO_ID, 81, 5, 0, 3, EFFECT_SMALL2, 0});
    ASSERT_TRUE(runUntil([&] { return b->getSpellSprite() != nullptr; }));
    ASSERT_NE(a->getSpellSprite(), nullptr);
    EXPECT_EQ(a->getSpellSprite()->getShape(), nullptr);
    EXPECT_NE(b->getSpellSprite()->getShape(), nullptr);
    // While the figure walks, its effect follows it.
    b->walkTo(b->getX() + 96, b->getY(), 0);
    f.advance(300, 10);
    // (it is moved before each step, so it trails by one step)
    EXPECT_GT(b->getSpellSprite()->getX(), b->getX() - 96);
    EXPECT_NEAR(b->getSpellSprite()->getX(), b->getX(), 8);

    // A result the arrival does not count as arrived: the effect waits ten seconds, then is given up.
    message(MsgType::SPELL_EFFECT, {HERO_ID, 81, 2000000, 0, 3, EFFECT_SMALL, 0});
    ASSERT_TRUE(hero()->isPlaySpellPending());
    f.advance(9000, 100);
    EXPECT_TRUE(hero()->isPlaySpellPending());
    f.advance(2000, 100);
    EXPECT_FALSE(hero()->isPlaySpellPending());

    // A spell on oneself flies nowhere; its effect comes 100 ms later.
    f.takeSent();
    message(MsgType::SPELL_EFFECT, {HERO_ID, HERO_ID, 5, 0, 3, EFFECT_SMALL, 0});
    EXPECT_EQ(flights(), 0);
    EXPECT_EQ(hero()->getSpellSprite(), nullptr);
    f.advance(60, 10);
    EXPECT_EQ(hero()->getSpellSprite(), nullptr);
    f.advance(60, 10);
    EXPECT_NE(hero()->getSpellSprite(), nullptr);
}

TEST_F(CombatTest, TeleportOutStopsThreeTimesAndReturnsOnlyWhenAlive) {
    for (bool dies : {false, true}) {
        f.placeHero(HERO_ID, 10, 20);
        f.g().pendingAction = ClientMap::NO_PENDING;
        hero()->walkTo(hero()->getX() + 200, hero()->getY(), 0);
        f.takeSent();
        hero()->playSpell(ClientSprite::TELEPORT_OUT_EFFECT);
        EXPECT_FALSE(hero()->isWalking());
        EXPECT_EQ(f.g().heroInTransit, 1);
        EXPECT_EQ(f.takeSentTypes(), std::vector<int>(3, ClientMsgType::STOP_MOVING));
        if (dies) hero()->startDeath();
        ASSERT_TRUE(runUntil([&] { return f.g().heroInTransit == 0; }));
        EXPECT_EQ(sentCount(ClientMsgType::RETURN_TO_START), dies ? 0 : 1);
        EXPECT_EQ(f.g().pendingAction,
                  dies ? ClientMap::NO_PENDING : ClientMsgType::GAME_COMMAND_RETURN_TO_START);
        if (dies) {
            f.download(40, 80);
        }
    }
}

TEST_F(CombatTest, AnArrivingHeroAppearsWhenItsTeleportEnds) {
    f.download(40, 80);
    f.feed(Payload().type(MsgType::HERO_PLACED).ints({HERO_ID, 10, 20, 0, 0, 10, 1}));
    ASSERT_NE(hero(), nullptr);
    EXPECT_TRUE(hero()->isHeldBack());
    EXPECT_EQ(hero()->getShape(), nullptr);
    QEL_AnimatedShape* teleport = hero()->getTeleportAnimation();
    ASSERT_NE(teleport, nullptr);
    ASSERT_TRUE(runUntil([&] { return teleport->getIndex() >= 100; }));
    EXPECT_EQ(hero()->getShape(), nullptr);
    ASSERT_TRUE(runUntil([&] { return !hero()->isHeldBack(); }));
    EXPECT_EQ(teleport->getIndex(), 104);
    EXPECT_EQ(hero()->getShape(), hero()->getAnimation());
}

TEST_F(CombatTest, EffectSpritesDrawAtTheirOffsetAndOutliveTheirPicture) {
    ProbeShape picture(30, 50);
    auto effect = std::make_unique<CMagicSpell>(map().getIsoMap(), 200, 300, &picture, hero());
    int l, t, r, b;
    effect->getBounds(l, t, r, b);
    EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({200, 260, 230, 300}));
    effect->draw(0, 0);
    EXPECT_EQ(picture.drawnX, 177);
    EXPECT_EQ(picture.drawnY, 260);
    // An animation that goes leaves the sprite drawing nothing.
    auto shown = std::make_unique<QEL_AnimatedShape>(2);
    effect->setShape(shown.get());
    shown.reset();
    EXPECT_EQ(effect->getShape(), nullptr);
    effect->draw(0, 0);
    EXPECT_EQ(picture.draws, 1);
}

TEST_F(CombatTest, MessagesNamingWhatTheClientDoesNotKnowAreReadAndDropped) {
    ClientSprite* mob = monster(90, 14, 30);
    const int body = mob->bodyPoints;
    message(MsgType::SPRITE_HIT_POINTS, {91, 7});
    EXPECT_EQ(mob->bodyPoints, body);
    message(MsgType::SPRITE_HIT_POINTS, {90, 7});
    EXPECT_EQ(mob->bodyPoints, 7);
    // A figure number outside the tables, then a good one.
    message(MsgType::SPRITE_TRANSFORM, {90, 400});
    EXPECT_EQ(mob->getCharacter(), MONSTER);
    message(MsgType::SPRITE_TRANSFORM, {90, BOWMAN});
    EXPECT_EQ(mob->getCharacter(), BOWMAN);
    message(MsgType::SPRITE_TRANSFORM_END, {90, MONSTER});
    EXPECT_EQ(mob->getCharacter(), MONSTER);
    // Speeds of none or less are no speed.
    message(MsgType::SPRITE_SPEED, {90, 0});
    EXPECT_EQ(mob->getVelocity(), 10);
    message(MsgType::SPRITE_SPEED, {90, 4});
    EXPECT_EQ(mob->getVelocity(), 4);
    // The teleport effects are not a server's to play on a figure.
    f.takeSent();
    message(MsgType::SPELL_EFFECT, {HERO_ID, 90, 0, 0, 3, ClientSprite::TELEPORT_OUT_EFFECT, 0});
    message(MsgType::SPELL_EFFECT, {HERO_ID, 90, 0, 0, -2, EFFECT_SMALL, 0});
    f.advance(500, 10);
    EXPECT_EQ(f.g().heroInTransit, 0);
    EXPECT_EQ(mob->getTeleportSprite(), nullptr);
    EXPECT_EQ(hero()->spellReady, 1);
    // Each is read whole: the next message of the payload is still handled.
    Payload two = Payload().type(MsgType::SPELL_RESISTED).ints({137, 5000, 5000});
    two.type(MsgType::SPRITE_HIT_POINTS).ints({90, 3});
    dispatch(two);
    EXPECT_EQ(mob->bodyPoints, 3);
    // A message cut short ends its packet.
    DiagCapture diag;
    Payload cut = Payload().type(MsgType::MELEE_RESULT).ints({HERO_ID, 90});
    dispatch(cut);
    EXPECT_TRUE(diag.contains("Malformed MELEE_RESULT message"));
}

// The sounds of a fight play where the figures stand, softer the further they are from the hero.
TEST_F(CombatTest, FightSoundsPlayAtTheFiguresAttenuatedFromTheHero) {
    ASSERT_TRUE(writeSoundAssets(f.gfx.base().path()));
    ClientGlobals& g = f.g();
    g.sound = std::make_unique<QEL_DSound>(std::make_unique<VirtualSoundDevice>(),
                                           fullPath("support\\test.wav").c_str(), nullptr, 2, 310000, 8,
                                           25000, 0, 1);
    g.sound->setListener(10, 20);
    // The channel that plays a sound: its position and volume.
    auto played = [&](int id, int& x, int& y, int& volume) {
        std::string file = client_tables::soundName(id);
        std::replace(file.begin(), file.end(), '\\', '/');
        DSoundEngine* e = g.sound->engine();
        for (int b : {DSoundEngine::BANK_LARGE, DSoundEngine::BANK_SMALL})
            for (int i = 0; i < e->channelCount(b); ++i) {
                SoundChannel* c = e->channel(b, i);
                if (!c || !c->loaded || c->positions.empty()) continue;
                const std::string name = c->name;
                if (name.size() < file.size() ||
                    name.compare(name.size() - file.size(), file.size(), file) != 0)
                    continue;
                x = c->positions.back().x, y = c->positions.back().y, volume = c->buffer->volume();
                return true;
            }
        return false;
    };
    int cols[4], rows[4];
    map().getIsoMap()->getNeighbours4(10, 20, cols, rows, 1);
    f.writeCharacter(121);
    ClientSprite* near = monster(95, cols[1], rows[1], 121);  // hit sound 40
    ClientSprite* far = monster(96, 30, 60);                  // death sound 38
    ASSERT_TRUE(near && far);
    ScriptedRandom random;
    random.push({0, 0, 0, 0});
    map().attackSprite(near);
    message(MsgType::MELEE_RESULT, {HERO_ID, 95, 0});
    message(MsgType::ENTITY_KILLED, {96, 1});
    message(MsgType::MELEE_RESULT, {HERO_ID, 95, 1});  // the hero's miss: sound 0 at the hero
    int x = 0, y = 0, nearVolume = 0, farVolume = 0, heroVolume = 0;
    ASSERT_TRUE(played(40, x, y, nearVolume));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(cols[1], rows[1]));
    ASSERT_TRUE(played(38, x, y, farVolume));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(30, 60));
    ASSERT_TRUE(played(0, x, y, heroVolume));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(10, 20));
    EXPECT_LT(farVolume, nearVolume);
    EXPECT_LE(nearVolume, heroVolume);
    g.sound.reset();
}

}  // namespace
