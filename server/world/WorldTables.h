#pragma once

class GameServer;

// The world thread's loading of the keyword text tables under "table\": special quests, NPC
// texts, riddles, skills, and the spell descriptions, which are read once here rather than on
// every request. Each loader reports its own missing or damaged file; the world goes on with
// what loaded. The monster names are not among them: they are read with the monster-source
// types at program start (loadMonsterTypes).
void loadWorldTextTables(GameServer& gs);
