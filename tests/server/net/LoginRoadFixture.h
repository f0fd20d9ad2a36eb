// The road of a player over TCP up to its entry into the world, shared by the tests that go on
// from there: the layouts of what a player receives, message builders, the map download and the
// log-in itself.
#pragma once

#include <string>
#include <vector>

#include "tests/support/ScriptedClient.h"

namespace loginroad {

constexpr int WAIT_MS = 10000;

// Teaches the scripted clients the layouts of what a player receives on the road, so that every
// message is split apart.
void teachLayouts();
std::vector<unsigned char> msg(int type);
// The message with the account's user name and password "pw".
std::vector<unsigned char> accountMsg(int type, const std::string& user);
// Acknowledges the download until MAP_COMPLETE.
bool finishDownload(ScriptedClient& c);
// Version check, a character in slot 0 (created when asked), the game data, the start map and
// GAME_COMMAND 142 up to ENTER_GAME; the ENTER_GAME result, or -1 when the road broke off.
int login(ScriptedClient& c, const std::string& user, const std::string& name, bool create);

}  // namespace loginroad
