// A scripted player's road into the world over TCP on the sample world: the layouts of what a
// player receives there, the map download and the whole road from the version check to
// ENTER_GAME.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/ScriptedClient.h"

// The messages of the road, for user with the password "pw" and slot 0.
std::vector<unsigned char> roadVersionMsg();
std::vector<unsigned char> roadAccountMsg(int type, const std::string& user);
std::vector<unsigned char> roadCreateMsg(const std::string& user, const std::string& name);
std::vector<unsigned char> roadEnterMsg(const std::string& user, const std::string& password = "pw");

// Teaches the scripted clients the layouts of what a player in the world receives.
void teachPlayerLayouts();

// The version check alone; true when it passed.
bool passRoadVersionCheck(ScriptedClient& c, int waitMs = 10000);

// Acknowledges the download under way until MAP_COMPLETE; false when it broke off.
bool finishMapDownload(ScriptedClient& c, int waitMs = 10000);

// The PATH_STEP cells from (x, y) to the centre of the named link of that map of the sample world
// of that many maps (tools/worldgen), round its walls, trees and NPCs, the centre last; empty when the
// map, the link or a way there is missing. blocked lists cells to go round as well (the link's
// own cell and the start are never taken from the route: a figure on the link leaves the cells
// beside it).
std::vector<std::pair<int, int>> linkRoute(const std::string& map, const std::string& link, int x, int y,
                                           int maps = 2,
                                           const std::vector<std::pair<int, int>>& blocked = {});

// linkRoute round the cells of blocked; when they wall the link in (the crowd has moved since
// they were noted), blocked is forgotten and the route goes round the map's own obstacles only.
std::vector<std::pair<int, int>> linkRouteRound(const std::string& map, const std::string& link, int x, int y,
                                                int maps, std::vector<std::pair<int, int>>& blocked);
// One payload of PATH_STEPs along the route, the last one marked as the walk's end.
std::vector<unsigned char> pathStepsMsg(const std::vector<std::pair<int, int>>& route);
// (x, y) is the centre of the named link of that map of the sample world or a step beside it:
// near enough to follow the link. False when the map or the link is missing.
bool besideLink(const std::string& map, const std::string& link, int x, int y, int maps = 2);

// A walk along the route from (fromX, fromY) stopped at (x, y): the cell it was refused (another
// figure stood there) joins blocked, for the next route to go round.
void noteCutShort(const std::vector<std::pair<int, int>>& route, int fromX, int fromY, int x, int y,
                  std::vector<std::pair<int, int>>& blocked);

// Through the map link of that name of the sample world's map the hero is on: the walk there
// with PATH_STEP, the request, the new map's download and the arrival, up to HERO_PLACED; false
// when the road broke off.
bool travelByLink(ScriptedClient& c, const std::string& link, const std::string& map = "StartMap",
                  int maps = 2, int waitMs = 10000);

// Version check, a character named name in slot 0 of user (password "pw"; created when asked),
// the game data, the start map's download and GAME_COMMAND 142 up to ENTER_GAME, with the hero's
// record and stats before it: the ENTER_GAME result, or -1 when the road broke off.
int enterWorldByRoad(ScriptedClient& c, const std::string& user, const std::string& name, bool create,
                     int waitMs = 10000);
