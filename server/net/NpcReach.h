// How near a hero must stand to an NPC of its map for the messages that deal with it (trade,
// quests, texts, families). The stock client sends them only for an NPC the player clicked less
// than three cells from the hero, counted in columns and rows of the map; the server allows two
// cells more for steps of a walking hero still on their way.
#pragma once

#include <cstdint>
#include <functional>

class Hero;
class MapNpc;

constexpr int64_t NPC_TALK_DISTANCE = 3;
constexpr int64_t NPC_WALK_SLACK = 2;
constexpr int64_t NPC_REACH = NPC_TALK_DISTANCE + NPC_WALK_SLACK;

// The NPC of half-grid (x, y) stands on cell (2x + the row's shift, 2y); the hero is near it when
// the straight distance between the cells is below NPC_REACH.
bool withinNpcReach(const Hero& hero, int x, int y);

// Some NPC of the hero's map for which matches holds stands within reach of the hero.
bool npcInReach(const Hero& hero, const std::function<bool(const MapNpc&)>& matches);
