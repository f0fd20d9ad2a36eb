// The sample world: a small, coherent world written into a folder in the server's file formats,
// so that a fresh checkout has a server with every table and map loaded.
//
// What it holds, and the rules its numbers follow:
//
// table/table_0.dat, Monsters: 110 types t = 0..109, stronger as t rises. Creature c = t / 10
// (Rat, Bat, Goblin, Wolf, Skeleton, Orc, Troll, Wraith, Ogre, Golem, Dragon) and grade
// g = t % 10 (Small, Young, Grey, Wild, Fierce, Old, Dire, Great, Elder, Ancient) name it.
//   col 0 = t, 1 (drop rarity limit) = 1 + 7t / 109, 2 = 0, 3 (element) = t % 5,
//   4 (body) = 10 + 6t, 5 (dexterity) = 4 + t / 2, 6 (strength) = 5 + t / 2,
//   7 (accuracy) = 4 + t / 2, 8 (defense) = 2 + t / 3, 9 (concentration) = 2 + t / 3,
//   10 (will power) = 2 + t / 3; types t >= 30 with t % 3 == 0 cast spell 11 = t (a spell
//   of their own element, both being t % 5), graphic 12 = t % 40; other types have 0 in both.
// table/table_1.dat, Character: 10 rows, classes 0..9 (3 is unused and copies the Knight).
//   Fighters (0 Knight, 1 Paladin, 2 Reaver, 9 Mrem), mages (4, 5, 6), 7 Elf, 8 Mentor each
//   have one set of starting stats (cols 0..8); experience per level bracket (9..18) doubles
//   from 100; spells at creation / max spells / magic skill per spell (19..21) are 3 / 40 / 2
//   for mages and 1 / 10 / 5 otherwise; gains per stat point (22..29) 2 for the class's own
//   stats and 1 otherwise; 31 (levels up at creation) = 1, 32 (starting gold) = 100.
// table/table_2.dat, Spells: 324 rows s = 0..323. Element (0) = s % 5, level and mana cost
//   (2) = 1 + s / 8, range (3) = 8 + s % 5, radius (4) = 2 for every seventh spell else 0,
//   durations (5, 7) = 10 + s / 10 and 10 + s / 20, chance (6) = 50 + s % 50, effect graphic
//   (8) = s % 40, stat index (9) = 0; amounts (10, 11) = 2 + s / 4 .. 6 + s / 2, negated
//   (healing) for every thirteenth spell from 4 on.
// table/table_3.dat, Items: 64 modifiers r = 0..63: rarity (0) = 1 + r / 8; one stat percent
//   (column 1 + r % 8) = 5 + 5 * (r / 8); damage bonus (11) = 1 + r / 8 for r % 8 == 0; price
//   factor (13) = 100 + 25 * (r / 8).
// table/monsters.txt: the 110 names ("1 Small_Rat" .. "110 Ancient_Dragon").
// table/mon95.dat: one source type per creature, key = its first three letters in lower case
//   ("rat" .. "dra"); entry e = 1..30 spawns 1 + e / 10 monsters of grade min(9, (e - 1) / 3);
//   respawn 5 minutes.
// table/skills.txt, specialQuests.txt, uniqueItems.txt, NpcText.txt, Riddles.txt, SpellDsc.txt:
//   a few records each, naming the NPCs and maps below.
// support/orrserver.cfg names support/serverStrings.txt, the console's string table: class
//   names (subtable 0), monster, spell and item-modifier names (7, 11, 34), element names (10),
//   the four tables' column titles (3, 8, 12, 33) and the weapon names by kind (35..39).
// Walls and trees block fine cells on the server (walk value 0) and stand on the upper layer as
// pictures of tables 76 (walls) and 77 (trees) whose footprints block the same cells on the
// client (StandingObjects.h); object layer 1 is left to the items.
// maps/StartMap (100 x 100, treasure class 1): grass, a walled border, a walled town
//   (x 10..45, y 30..70) with gates around the start position (19, 47); a weapon merchant
//   "Tobin" (role 18), "Mira" giving the lantern quest (role 5000) and taking the lantern
//   back beside it (role 1), a town guard with role 9999 (the map is
//   peaceful); trees outside the town but on a road from the east gate (rows 48..53) to the
//   link "ToDarkWood" in the east; a random-treasure marker.
// maps/DarkWood (80 x 120, treasure class 2): forest with three monster sources (rat level 1,
//   gob level 3, wol level 5), the quest-item place, unique item 1 and the link "ToTown" back
//   to "ToDarkWood" of StartMap.
//
// With more than two maps (for load runs), StartMap also holds the link "ToWild01" (cell
// (40, 96)) into a ring of maps - 2 wilds, "Wild01", "Wild02", ... (80 x 80, treasure class 2),
// each with three monster sources (level 1 + (i - 1) / 4), the link "Back" (cell (4, 40)) to the
// previous map and "On" (cell (74, 40)) to the next; the last one's "On" and the first one's
// "Back" lead to "ToWild01" of StartMap.
#pragma once

#include <memory>
#include <string>

class ShapeMap;

// Writes (or rewrites) the sample world of that many maps (2, or 3..99) under folder, creating
// its subfolders. False, with a reason in error, when a file could not be written.
bool writeSampleWorld(const std::string& folder, std::string* error = nullptr, int maps = 2);
// The name of the i-th wild (1-based): "Wild01".
std::string wildName(int index);
// The map of that name as writeSampleWorld writes it for a world of that many maps; none for a
// name the world does not hold.
std::unique_ptr<ShapeMap> sampleWorldMap(const std::string& name, int maps = 2);
