// The goblin: its scoring of heroes, its answer to a spell and the flee order a blow does not
// clear.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "server/ai/AI_Goblin.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "tests/support/BrainWorld.h"

namespace {

constexpr int GOBLIN = 8;

struct Cell {
    int x, y;
};
constexpr Cell ORIGIN{20, 30};

Cell along(Cell from, int stepX, int stepY, int n) {
    BrainWorld::stepAlong(from.x, from.y, stepX, stepY, n);
    return from;
}

AI_Goblin& goblinOf(Monster* m) {
    return *static_cast<AI_Goblin*>(m->getBrain());
}

}  // namespace

TEST(Goblin, TheElfFirstUnlessTwoStandNextToTheKnight) {
    for (int crowd : {0, 2}) {
        SCOPED_TRACE(crowd);
        BrainWorld w;
        w.setMonster(GOBLIN, 4, 40);
        Monster* m = w.addMonster(GOBLIN, ORIGIN.x, ORIGIN.y);
        // The mentor at one step is nearest, the elf is at two and the knight at ten. Choosing by
        // distance alone would therefore fail in both passes.
        const Cell k = along(ORIGIN, 1, 0, 10), e = along(ORIGIN, -1, 0, 2), t = along(ORIGIN, 0, 1, 1);
        Hero* knight = w.addHero(k.x, k.y, CLASS_KNIGHT);
        Hero* elf = w.addHero(e.x, e.y, CLASS_ELF);
        w.addHero(t.x, t.y, CLASS_MENTOR);
        // These monsters are built directly, so this vector owns them. Being declared after w, it
        // is destroyed first, while the region they stand in still exists.
        std::vector<std::unique_ptr<Monster>> posts;
        QEL_Pair cells[4];
        const int n = knight->freeNeighbourCells(cells);
        for (int i = 0; i < crowd && i < n; i++)
            posts.push_back(std::make_unique<Monster>(Location(w.region.get(), cells[i].x, cells[i].y)));
        // With no crowd the elf is expected. With two monsters posted beside the knight, he wins
        // although he is eight steps further off than she is.
        goblinOf(m).normalRules();
        EXPECT_EQ(goblinOf(m).getPathTargetId(), (crowd ? knight : elf)->getSpriteId());
    }
}

TEST(Goblin, ASpellFromTenCellsIsCastBackThenItMovesTwelveCellsOff) {
    BrainWorld w;
    w.setMonster(GOBLIN, 4, 40);
    // This 5 is also the row written in the spell table on the next line, so the two must change
    // together. Both are in place before the goblin is added.
    w.setMonster(GOBLIN, 11, 5);
    w.server().dataTables.setCell(SPELL_TABLE, 5, 3, 20);
    Monster* m = w.addMonster(GOBLIN, ORIGIN.x, ORIGIN.y);
    // A wall between them: no walk toward the caster replaces the retreat.
    for (int y = ORIGIN.y - 6; y < ORIGIN.y - 3; y++)
        for (int x = 0; x < BrainWorld::WIDTH; x++) w.wall(x, y);
    // The loop looks upward from the row above the goblin for the first one that Region::distance
    // puts at 10, rather than assuming ten rows make ten cells. If none matches, y stays 0 and the
    // assertion on distanceTo stops the test.
    Cell c{ORIGIN.x, 0};
    for (int y = ORIGIN.y - 1; y >= 0; y--)
        if (Region::distance(ORIGIN.x, ORIGIN.y, ORIGIN.x, y) == 10) {
            c.y = y;
            break;
        }
    Hero* caster = w.addHero(c.x, c.y, CLASS_FIRE_MAGE);
    ASSERT_EQ(caster->distanceTo(m), 10);
    goblinOf(m).onMagicDamage(caster, 5);
    EXPECT_EQ(m->getRangedTargetId(), caster->getSpriteId());  // cast back
    // One onMagicDamage call has to leave both results behind: the ranged target from the cast and
    // a walk with code 21.
    EXPECT_EQ(goblinOf(m).getPathReason(), 21);
    Cell to{-1, -1};
    m->getDestination(to.x, to.y);
    // Measured from the caster, who starts at 10, so the goblin must end at least two cells
    // further from him.
    EXPECT_GE(Region::distance(to.x, to.y, c.x, c.y), 12);
}

TEST(Goblin, ABlowUnderAFleeOrderWalksAwayAndKeepsTheOrder) {
    BrainWorld w;
    w.setMonster(GOBLIN, 4, 40);
    Monster* m = w.addMonster(GOBLIN, ORIGIN.x, ORIGIN.y);
    const Cell a = along(ORIGIN, 1, 0, 1);
    Hero* h = w.addHero(a.x, a.y);
    m->setFleeSteps(6);
    goblinOf(m).onMeleeDamage(h, 3);
    // The blow starts a walk but neither uses up nor clears the six steps.
    EXPECT_EQ(m->getFleeSteps(), 6);
    EXPECT_TRUE(m->isMoving());
    // This must come after the checks above, because it sets the count to 0 and the order would no
    // longer be there for onMeleeDamage to keep.
    goblinOf(m).onMeleeAttacked(h);  // the full guard
    EXPECT_EQ(m->getFleeSteps(), 0);
}
