// Potions, spell gems and herbs: a spell, uses left and a price drawn at the first request.
// The rolled modifier block is neither shown nor stored.
#pragma once

#include "server/heroes/items/Treasure.h"

// More than this many charges means unlimited uses.
constexpr int GEM_UNLIMITED_ABOVE = 100;
constexpr int GEM_RANDOM_SPELLBOOK_KEY = -99;

class Gem : public Treasure, public ModifierItem {
public:
    // gemKind 12 (potion), 13 (spell gem) or 18 (herb); the spell is drawn.
    Gem(int treasureClass, TreasureRegion* region, int cell, int gemKind);
    // The same with a given spell, which is also the spellbook key.
    Gem(int treasureClass, TreasureRegion* region, int cell, int gemKind, int spell);

    void setGraphic() override;
    ModifierItem* getModifierItem() override { return nullptr; }
    Gem* asGem() override { return this; }
    int getValue() override;

    int getSpell() const { return spell_; }
    // Spells table columns 0, 2 and 8 (+208) of the gem's spell.
    int getSpellSchool() const;
    int getSpellLevel() const;
    int getEffectGraphic() const;
    int getGemKind() const { return gemKind_; }
    int getSpellbookKey() const { return spellbookKey_; }
    void setSpellbookKey(int k) { spellbookKey_ = k; }
    int getCharges() const { return charges_; }
    void setCharges(int c) { charges_ = c; }

    // The record's part: spell, gem kind and key; charges become fresh from the settings.
    void restore(int spell, int gemKind, int spellbookKey);

private:
    bool init(int gemKind);

    int spell_ = 0;
    int gemKind_;
    int spellbookKey_ = GEM_RANDOM_SPELLBOOK_KEY;
    int price_ = 0;
    int charges_ = 0;
};

// Charges of a new gem of that kind from the server settings (0 for another kind).
int freshGemCharges(int gemKind);
