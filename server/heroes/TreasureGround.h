// Items between the ground and their carriers: a monster or a hero picks an item up from its
// map cell, an entity puts one down, and a hero's client is shown an item on its cell. An item
// on the ground lies in its region's treasure list and shows as object layer 1 of its cell. The
// guards of an item (its guard group) hear of a take once per take, with the taker, before a
// gold pile merged whole is destroyed, and of a drop in their own region. World thread only.
#pragma once

class Entity;
class Hero;
class Region;
class Treasure;

// A monster takes the item from the ground (nothing for an item on no region). Monsters are not
// players, so the guards hear nothing of it.
void giveTreasureTo(Treasure* item, Entity* entity);
// A hero takes the item from the ground (PICK_UP_ITEM). A spell gem is taken even with a full
// backpack (the player is told); gold is merged into the hero's piles and destroyed when it
// was merged whole.
void pickUpTreasure(Treasure* item, Hero* hero);
// The entity's item goes onto a cell of the region; send shows it to every hero there.
void dropTreasureAt(Treasure* item, Entity* entity, Region* region, int cell, bool send);
// MAP_TILE_UPDATE of the item's cell to that hero's client only (shape table 192 or 282, or
// the highlighted 281 or 283); nothing without a client.
void sendTreasureTile(Treasure* item, Hero* hero, bool highlight);
// Sets the item's cell again for every hero of its region; nothing when it lies in none.
void repeatTreasureTile(Treasure* item);
// The column and row of the item's cell; false (outputs untouched) when it lies in no region.
bool treasureXY(const Treasure* item, int& x, int& y);
