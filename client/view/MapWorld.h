// The world view the walk step and the hot keys ask, answered by the client map (the one the
// client plays with).
#pragma once

#include "OrrinClient/ClientWorld.h"

class MapWorld : public ClientWorld {
public:
    bool isNearClosedLink(int x, int y) const override;
    void moveHeroTo(int x, int y) override;
    bool hasHero() const override;
    bool isHeroDead() const override;
    int heroId() const override;
};
