// A small string table for the item texts: element, spell, label, modifier-row, base-name,
// quality, kind and key names. Entry v + 1 names value v.
#pragma once

#include <string>

inline std::string itemStrings() {
    return "50\n"
           "10 3\n1    Fire\n2    Water\n3    Earth\n-1\n"
           "11 4\n1    Light\n2    Heal\n3    Bolt\n4    Storm\n-1\n"
           "21 13\n1    Body Points\n2    Strength\n3    Dexterity\n4    Accuracy\n5    Defense\n"
           "6    Concentration\n7    Will Power\n8    Mana\n12   Damage\n13   Theft\n-1\n"
           "34 2\n1    of Might\n2    of Speed\n-1\n"
           "37 3\n1    Axe\n2    Mace\n3    Flail\n-1\n"
           "42 3\n1    Plain\n2    Fine\n3    Superior\n-1\n"
           "43 19\n10   Ring\n13   Potion\n14   Gem\n19   Herb\n-1\n"
           "48 13\n1    BP\n2    Str\n3    Dex\n4    Acc\n5    Def\n6    Con\n7    WP\n8    MP\n12   Dmg\n"
           "13   Thf\n-1\n"
           "50 2\n1    Iron\n2    Gold\n-1\n"
           "-1\n";
}
