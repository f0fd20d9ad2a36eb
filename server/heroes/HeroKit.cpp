// The hero's figure, which follows gender, class and the weapon in hand, and the class kits of
// spell gems.
#include "server/heroes/Hero.h"
#include "server/heroes/Treasure.h"

namespace {

// These bounds must match getWeaponKind, which returns 0 to 6, and the class numbers used as
// columns.
constexpr int WEAPON_KINDS = 7;
constexpr int CLASSES = 10;

// Read as gender, weapon kind, class. Gender 0 with weapon kind 4 and class 1 gives 41, and the
// other gender 101. Where a row repeats the number from its first row, that weapon leaves the
// figure unchanged.
constexpr int FIGURES[2][WEAPON_KINDS][CLASSES] = {
    {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
        {10, 11, 12, 3, 4, 5, 6, 17, 88, 19},
        {10, 11, 12, 23, 24, 25, 26, 17, 28, 19},
        {30, 31, 32, 3, 4, 5, 6, 37, 8, 39},
        {40, 41, 42, 3, 4, 5, 6, 47, 8, 49},
        {50, 51, 52, 3, 4, 5, 6, 57, 8, 59},
        {50, 51, 52, 154, 151, 152, 153, 57, 154, 59},
    },
    {
        {60, 61, 62, 63, 64, 65, 66, 67, 68, 69},
        {70, 71, 72, 63, 64, 65, 66, 77, 88, 79},
        {70, 71, 72, 83, 84, 85, 86, 77, 88, 79},
        {90, 91, 92, 63, 64, 65, 66, 97, 68, 99},
        {100, 101, 102, 63, 64, 65, 66, 107, 68, 109},
        {110, 111, 112, 63, 64, 65, 66, 117, 68, 119},
        {110, 111, 112, 158, 155, 156, 157, 117, 158, 119},
    },
};

// Every kit ends with -1, which stops the loops that read it. This one holds only the end mark, so
// callers can read the first element without a null check.
constexpr int NO_KIT[] = {-1};
constexpr int KNIGHT_KIT[] = {3, 27, -1};
constexpr int PALADIN_KIT[] = {12, 28, 70, 61, -1};
constexpr int REAVER_KIT[] = {26, 32, 146, -1};
constexpr int FIRE_MAGE_KIT[] = {5, 31, 56, 49, 8, 192, 22, 29, -1};
constexpr int EARTH_MAGE_KIT[] = {4, 27, 33, 10, 37, 24, 64, 2, -1};
constexpr int AIR_MAGE_KIT[] = {12, 28, 70, 61, 1, 21, 35, 15, -1};
constexpr int MENTOR_KIT[] = {26, 32, 146, 6, 150, 42, -1};
constexpr int MREM_KIT[] = {5, 31, 56, -1};

// A kit gem: a spell gem of that spell, its kind copy the gem kind and its key the spell + 1.
Gem* makeKitGem(int spell) {
    Gem* gem = new Gem(0, nullptr, 0, T_GEM, spell);
    gem->setKindCopy(T_GEM);
    gem->setSpellbookKey(spell + 1);
    return gem;
}

}  // namespace

const int RECALL_SPELLS[7] = {318, 319, 320, 321, 322, 323, -1};

int heroSpriteGraphic(int gender, int characterClass, int weaponKind) {
    // Numbers outside the table give 0, which is also the valid figure of the very first entry.
    if (weaponKind < 0 || weaponKind >= WEAPON_KINDS || characterClass < 0 || characterClass >= CLASSES)
        return 0;
    return FIGURES[gender == 0 ? 0 : 1][weaponKind][characterClass];
}

const int* classKitSpells(int characterClass, bool withCreationKit) {
    switch (characterClass) {
        case CLASS_KNIGHT:
            return KNIGHT_KIT;
        case CLASS_PALADIN:
            return PALADIN_KIT;
        case CLASS_REAVER:
            return REAVER_KIT;
        case CLASS_FIRE_MAGE:
            return FIRE_MAGE_KIT;
        case CLASS_EARTH_MAGE:
            return EARTH_MAGE_KIT;
        case CLASS_AIR_MAGE:
            return AIR_MAGE_KIT;
        case CLASS_MENTOR:
            return MENTOR_KIT;
        case CLASS_MREM:
            // resetSpellbook asks without the creation kit, so this class gets neither kit nor
            // recall spells there.
            return withCreationKit ? MREM_KIT : NO_KIT;
        default:
            return NO_KIT;
    }
}

// Each gem goes to the head, so the spellbook holds the kit in reverse: 3, 27 becomes 27, 3. No
// message is sent here.
void Hero::addKitSpells(const int* spells) {
    for (; spells && *spells != -1; spells++) {
        Gem* gem = makeKitGem(*spells);
        gem->setHolder(this);
        spellbook_.addHead(gem);
    }
}

void Hero::addSpellGems(const int* spells) {
    for (; spells && *spells != -1; spells++) {
        Gem* gem = makeKitGem(*spells);
        // A refused gem has no owner, so it is deleted here.
        if (!addSpellGem(gem)) delete gem;
    }
}

void Hero::resetSpellbook() {
    // The reset and end messages enclose the refill; the client is told to start over before the
    // old gems are deleted.
    sendEmpty(MsgType::SPELLBOOK_RESET);
    clearSpellbook();
    const int* kit = classKitSpells(class_, false);
    if (*kit != -1) {
        addSpellGems(kit);
        addSpellGems(RECALL_SPELLS);
    }
    sendEmpty(MsgType::SPELLBOOK_END);
}
