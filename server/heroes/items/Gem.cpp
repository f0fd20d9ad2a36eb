/*
 * Creates potions, spell gems and herbs and derives their picture, charges and price from the gem
 * kind and the spell. Both constructors check the kind through init, then set the spell before the
 * picture, because a spell gem's look depends on its spell's school. School, level and effect are
 * read from the spells table at each call, while the price is drawn once and kept.
 */
#include "server/heroes/items/Gem.h"

#include <cstdint>

#include "platform/log/Diag.h"
#include "qel/foundation/Random.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"

namespace {
bool validGemKind(int kind) {
    return kind == T_POTION || kind == T_GEM || kind == T_HERB;
}
}  // namespace

// Without a server a spell gem gets 101 charges, just above GEM_UNLIMITED_ABOVE and so unlimited,
// while a potion or herb gets a single use.
int freshGemCharges(int gemKind) {
    GameServer* gs = GameServer::instance();
    switch (gemKind) {
        case T_GEM:
            return gs ? gs->gemCharges : 101;
        case T_POTION:
            return gs ? gs->potionCharges : 1;
        case T_HERB:
            return gs ? gs->herbCharges : 1;
        default:
            return 0;
    }
}

Gem::Gem(int treasureClass, TreasureRegion* region, int cell, int gemKind)
    : Treasure(treasureClass, region, cell), ModifierItem(ModifierItem::ROLL), gemKind_(gemKind) {
    // A bad kind leaves the object with spell 0, no charges and no picture chosen here.
    if (!init(gemKind)) return;
    if (gemKind == T_POTION) {
        // Gives one of the spells 33 to 36; a herb below gets only 33 or 36.
        spell_ = 33 + QEL_Random::range(0, 3);
    } else if (gemKind == T_GEM) {
        spell_ = QEL_Random::range(0, 110);
    } else {
        spell_ = QEL_Random::range(0, 1) == 1 ? 36 : 33;
    }
    spellbookKey_ = GEM_RANDOM_SPELLBOOK_KEY;
    setGraphic();
}

Gem::Gem(int treasureClass, TreasureRegion* region, int cell, int gemKind, int spell)
    : Treasure(treasureClass, region, cell), ModifierItem(ModifierItem::ROLL), gemKind_(gemKind) {
    if (!init(gemKind)) return;
    spell_ = spell;
    spellbookKey_ = spell;
    setGraphic();
}

bool Gem::init(int gemKind) {
    tType_ = gemKind;
    // Zero marks the price as not drawn yet; getValue fills it in.
    price_ = 0;
    charges_ = freshGemCharges(gemKind);
    if (!validGemKind(gemKind)) {
        diagOut("ERROR ***** - bad tType for creating a new Gem\n");
        charges_ = 0;
        return false;
    }
    return true;
}

// Picture, name, item type and any price already drawn stay as they were.
void Gem::restore(int spell, int gemKind, int spellbookKey) {
    spell_ = spell;
    gemKind_ = gemKind;
    spellbookKey_ = spellbookKey;
    charges_ = freshGemCharges(gemKind);
}

// Draws anew at each call, so a second call can change the picture: a potion gets 27 to 32, a herb
// 115 to 121. An unknown kind keeps its old name and picture.
void Gem::setGraphic() {
    switch (gemKind_) {
        case T_POTION:
            displayName_ = "Potion";
            graphic_ = 27 + QEL_Random::range(0, 5);
            return;
        case T_HERB:
            displayName_ = "Herb";
            graphic_ = 115 + QEL_Random::range(0, 6);
            return;
        case T_GEM:
            switch (getSpellSchool()) {
                case 0:
                    displayName_ = "Ruby Gem";
                    graphic_ = 105 + QEL_Random::range(0, 2);
                    return;
                case 1:
                    displayName_ = "Gem Diamond";
                    graphic_ = 108 + QEL_Random::range(0, 2);
                    return;
                case 2:
                    displayName_ = "Gem Emerald";
                    graphic_ = 111 + QEL_Random::range(0, 2);
                    return;
                default:
                    displayName_ = "Gem Pearl";
                    graphic_ = 114;
                    return;
            }
        default:
            diagOut("ERROR ***** invalid tType for Gem setGraphic\n");
    }
}

int Gem::getSpellSchool() const {
    return DataTableVal(SPELL_TABLE, spell_, 0);
}

int Gem::getSpellLevel() const {
    return DataTableVal(SPELL_TABLE, spell_, 2);
}

int Gem::getEffectGraphic() const {
    return DataTableVal(SPELL_TABLE, spell_, 8) + 208;
}

// The first positive result is kept, so the random part does not change between requests.
int Gem::getValue() {
    if (price_ > 0) return price_;
    const int64_t level = getSpellLevel();
    int64_t v;
    // The factor applies to the whole level, so the value jumps at each bound: level 4 gives 40,
    // level 5 gives 100. A spell gem then costs 4300 or 10300, and a level 4 potion 100 to 180.
    if (level < 5) {
        v = 10 * level;
    } else if (level < 10) {
        v = 20 * level;
    } else if (level < 15) {
        v = 30 * level;
    } else if (level < 20) {
        v = 40 * level;
    } else {
        v = 50 * level;
    }
    int64_t price = 0;
    if (gemKind_ == T_POTION) {
        price = 60 + 10 * int64_t{QEL_Random::range(0, 8)} + v;
    } else if (gemKind_ == T_HERB) {
        price = 50 + 5 * int64_t{QEL_Random::range(0, 5)} + v;
    } else if (gemKind_ == T_GEM) {
        price = 300 + 100 * v;
    }
    // The sum is built in 64 bits and clamped here, so an extreme level in the table cannot
    // overflow the int price.
    price_ = saturateToInt(price);
    return price_;
}
