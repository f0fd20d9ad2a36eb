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

class QEL_AnimatedShape;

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
    // The teleport-in effect's end: a picture held back at the arrival is shown.
    void playSpell(int effect);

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
