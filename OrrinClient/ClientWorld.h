// What the game loop's walk step and hot keys ask of the world view. The client answers from
// the client map (MapWorld); tests may put a stand-in behind it.
#pragma once

class ClientWorld {
public:
    virtual ~ClientWorld() = default;
    // Whether a fine cell is one of the cells around a closed link the hero may not step on.
    virtual bool isNearClosedLink(int x, int y) const = 0;
    // One step of the walk: the hero's figure walks to the fine cell.
    virtual void moveHeroTo(int x, int y) = 0;
    // Whether the own hero's figure stands on the shown map.
    virtual bool hasHero() const = 0;
    virtual bool isHeroDead() const = 0;
    // The own hero's figure id (0 without a figure).
    virtual int heroId() const = 0;
};
