// The on-map figure of a hero (the own one or another player's) or a monster: a walking sprite
// whose animation comes from the character animation sets by character, action and direction.
// Walking turns it towards each waypoint and advances its frames by the distance walked;
// stopping makes it stand, checks the map links under and around the own hero, and applies the
// tile changes queued for the point where it stands. User-interface thread only.
#pragma once

#include <memory>

#include "qel/foundation/List.h"
#include "qel/foundation/QEL_String.h"
#include "qel/foundation/TimeReq.h"
#include "qel/graphics/map/entsprite.h"

class CMagicSpell;
class ClientSprite;
class QEL_AnimatedShape;

// The melee attack of a figure on a target it watches: a target that goes ends the attack.
class SpriteAttack : public QEL_Callback, public QEL_Observer {
public:
    explicit SpriteAttack(ClientSprite* owner) : owner_(owner), attackEnd(this) {}
    ~SpriteAttack() override;
    void callback(int code) override;  // faceTarget
    void update(QEL_Subject* subject) override { (void)subject; }
    void subjectGone(QEL_Subject* subject) override;

    void setTarget(ClientSprite* target);
    void reset() { setTarget(nullptr); }
    void startAttack();
    void resume();
    void faceTarget();
    void attackEnded();
    ClientSprite* getTarget() const { return target_; }
    bool isEndScheduled() const { return attackEnd.request.isQueued(); }

    // Ends the own hero's blow after its attack time.
    struct EndCallback : QEL_Callback {
        explicit EndCallback(SpriteAttack* a) : attack(a) {}
        void callback(int code) override;
        SpriteAttack* attack;
        QEL_TimeReq request;
    };

private:
    ClientSprite* owner_;
    ClientSprite* target_ = nullptr;
    EndCallback attackEnd;
};

class ClientSprite : public QEL_sSprite {
public:
    // Directions as seen on the screen.
    enum Direction {
        WEST = 0,
        EAST = 1,
        NORTH = 2,
        SOUTH = 3,
        NORTH_WEST = 4,
        SOUTH_WEST = 5,
        NORTH_EAST = 6,
        SOUTH_EAST = 7
    };
    enum Action { WALKING = 0, STANDING = 1, ATTACKING = 2, RECOILING = 3, DYING = 4, EXTRA = 5 };
    static constexpr int NO_CHARACTER = -1;

    // A tile change to apply when the figure stands at pixel (x, y).
    struct TileUpdate : ListItem {
        int x = 0, y = 0, layer = 0, shapeTable = 0, shape = 0, cell = 0;
        bool isEqual(const ListItem* other) const override {
            (void)other;
            return true;
        }
    };

    ClientSprite(QEL_TiledMap* map, int x, int y, int character, int palette, int arrival);
    ~ClientSprite() override;

    void subjectGone(QEL_Subject* subject) override;
    void segmentStarted(int x, int y) override;
    void spriteStopped() override;
    void speedChanged() override;
    void step() override;

    // Negative arguments keep the current value.
    void setGraphic(int character, int action, int direction, int palette);
    void setLook(int character, int palette);
    void preloadCharacter(int character);
    void queueTileUpdate(int x, int y, int layer, int shapeTable, int shape, int cell);
    void applyTileUpdates();
    // The effect shown over the figure: TELEPORT_OUT_EFFECT, TELEPORT_IN_EFFECT or the slot of a
    // spell effect's pictures.
    void playSpell(int effect);
    static constexpr int TELEPORT_OUT_EFFECT = 8888, TELEPORT_IN_EFFECT = 9999;
    static constexpr int MISSILE_KILL = 999999;

    // --- Attacks (SpriteCombat.cpp) ---
    void setAttackTarget(ClientSprite* target) { attack.setTarget(target); }
    ClientSprite* getAttackTarget() const { return attack.getTarget(); }
    void cancelAttack() { attack.reset(); }
    void meleeAttack();
    void stopAttack();
    void serverAttack(ClientSprite* target);
    void sendMissileAttack(ClientSprite* target);
    void sendCastSpell(ClientSprite* target);
    void sendSpellAtEntity(ClientSprite* target, int spell);
    void startMissileAttack(ClientSprite* target, int value);
    void startSpellAttack(ClientSprite* target, int value, int extra);
    void launchMissile(ClientSprite* target, int value);
    void launchSpell(ClientSprite* target, int value);
    int directionTo(ClientSprite* target);
    void playWeaponSound();
    // The fine cell, whether or not a picture is shown.
    void cellOf(int& col, int& row) const;
    static int isAttacking() { return attacking; }
    static void setAttacking(int on) { attacking = on; }

    // --- Hits, deaths, effects and teleports ---
    void attackHit(ClientSprite* attacker);
    void attackMissed(ClientSprite* attacker);
    void recoilEnded();
    void die() { startDeath(); }
    void startDeath();
    void playSpellSound(int effect);
    void playHitSound();
    void playMissSound();
    void playDeathSound();
    // Missiles and spells in flight on this figure's map stop calling this figure.
    void forgetFlights();
    CMagicSpell* getSpellSprite() const { return spellSprite; }
    CMagicSpell* getTeleportSprite() const { return teleportSprite; }
    QEL_AnimatedShape* getTeleportAnimation() const { return teleportAnimation.get(); }
    int spellArrived = 0;
    int spellEffect = 0;

    // Fires when the shot animation reaches its point (mode 0) and when the arrow arrives (1).
    struct MissileFireCallback : QEL_Callback {
        explicit MissileFireCallback(ClientSprite* o) : owner(o) {}
        void callback(int code) override;
        int mode = 0, targetId = 0, value = 0, shotDirection = 0;
        ClientSprite* owner;
    };
    struct MagicSpellFireCallback : QEL_Callback {
        explicit MagicSpellFireCallback(ClientSprite* o) : owner(o) {}
        void callback(int code) override;
        int mode = 0, targetId = 0, value = 0, castDirection = 0, extra = 0;
        ClientSprite* owner;
    };
    // Plays the spell effect on its target once the flying spell has arrived.
    struct PlaySpellCallback : QEL_Callback {
        explicit PlaySpellCallback(ClientSprite* o) : owner(o) {}
        void callback(int code) override;
        ClientSprite* owner;
        int targetId = 0;
        QEL_TimeReq request;
    };
    struct OwnerCallback : QEL_Callback {
        explicit OwnerCallback(ClientSprite* o, int k) : owner(o), kind(k) {}
        void callback(int code) override;
        ClientSprite* owner;
        int kind;  // 0 recoil ended, 1 teleport-in ended, 2 teleport-out ended
    };
    bool isPlaySpellPending() const { return playSpellCallback.request.isQueued(); }

    bool isDead() const { return action == DYING; }
    bool hasBowCharacter() const { return hasBow != 0; }
    void setSpellReady(int flag) { spellReady = flag; }
    int getAction() const { return action; }
    int getDirection() const { return direction; }
    int getCharacter() const { return character; }
    int getPaletteIndex() const { return paletteIndex; }
    int getAttackTime() const { return atktime; }
    void setAttackTime(int ms) { atktime = ms; }
    QEL_AnimatedShape* getAnimation() const { return animation.get(); }
    // Whether the callbacks of the figure were wired (a character in -1..158 at construction).
    bool isWired() const { return wired_; }
    // The frame distance of the walk animation, in tenths of a pixel.
    int frameDistance() const;
    int getWalkAccumulator() const { return walkAccumulator; }
    int tileUpdateCount() const { return tileUpdates.getCount(); }
    bool isOwnHero() const;
    // The picture waits for the teleport-in effect.
    bool isHeldBack() const { return heldBack_ != nullptr; }

    // Shown by the tooltips.
    QEL_String name{"No Name"};
    int level = 0;
    int kind = 0;
    int bodyPoints = -1;
    int spellReady = 0;
    int frozen = 0;
    int castMode = 0;
    int waitingForServer = 0;

    // The frame interval of an action.
    static int frameTimeOf(int action);
    // The foot offset of a character.
    static int footOffsetOf(int character);
    static bool bowCharacter(int character) {
        return (character >= 40 && character <= 49) || (character >= 100 && character <= 109);
    }

private:
    // A fresh own animation from the cache for the current action and direction.
    void buildAnimation(bool randomStart);
    void moveListener();

    static int attacking;
    void clearTeleport();
    void startTeleport(int effect);

    SpriteAttack attack{this};
    MissileFireCallback missileFireCallback{this};
    MagicSpellFireCallback spellFireCallback{this};
    PlaySpellCallback playSpellCallback{this};
    OwnerCallback recoilCallback{this, 0};
    OwnerCallback teleportCallback{this, 1};
    OwnerCallback teleportCallback1{this, 2};
    CMagicSpell* spellSprite = nullptr;
    CMagicSpell* teleportSprite = nullptr;
    std::unique_ptr<QEL_AnimatedShape> teleportAnimation;
    List tileUpdates;
    int walkAccumulator = 0;
    int atktime = 2000;
    int character = 31;
    int direction = 0;
    int action = STANDING;
    int paletteIndex = 0;
    int hasBow = 0;
    std::unique_ptr<QEL_AnimatedShape> animation;
    QEL_AnimatedShape* heldBack_ = nullptr;
    QEL_TimeReq timeRequest;
    bool wired_ = false;
};
