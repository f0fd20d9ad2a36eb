// The world view the walk step and the hot keys ask, answered by the client map.
#pragma once

#include "OrrinClient/Placeholders.h"

class MapWorld : public ClientWorld {
public:
    bool isNearClosedLink(int x, int y) const override;
    void moveHeroTo(int x, int y) override;
    bool hasHero() const override;
    bool isHeroDead() const override;
    int heroId() const override;
    void selectActiveView() override;
};
