// The handlers of the log-in road, the shared game data and the hero's own record (the heartbeat,
// the server texts and the melee release are the catalogue's own): each is given
// its message from the type byte on with the bytes left in the payload and returns the bytes it
// read (0 for a malformed message: the rest of the packet is dropped). The map and figure
// messages are the client map's (client/view/ClientMap.h).
#pragma once

namespace game_messages {

using Handler = int (*)(const unsigned char* message, int available);

struct Entry {
    int type;
    Handler handler;
};

// Connection, log-in and game data.
int serverInfo(const unsigned char* m, int n);
int versionCheck(const unsigned char* m, int n);
int disconnect(const unsigned char* m, int n);
int noFields(const unsigned char* m, int n);
int regionNotice(const unsigned char* m, int n);
int characterSlot(const unsigned char* m, int n);
int loadingGameData(const unsigned char* m, int n);
int skillRecord(const unsigned char* m, int n);
int classDefaults(const unsigned char* m, int n);
int enterGame(const unsigned char* m, int n);
int playerListEntry(const unsigned char* m, int n);
int chatMessage(const unsigned char* m, int n);

// The hero's record and statistics.
int heroRecord(const unsigned char* m, int n);
int heroStats(const unsigned char* m, int n);
int hitPoints(const unsigned char* m, int n);
int mana(const unsigned char* m, int n);
int experience(const unsigned char* m, int n);
int statPoints(const unsigned char* m, int n);
int skillPoints(const unsigned char* m, int n);
int skillValues(const unsigned char* m, int n);
int skillValuesAll(const unsigned char* m, int n);
int family(const unsigned char* m, int n);
int walkSpeed(const unsigned char* m, int n);
int movementStopped(const unsigned char* m, int n);
int freezeStart(const unsigned char* m, int n);
int freezeEnd(const unsigned char* m, int n);

// Every type these handlers serve, the map's and the figures' included, for the dispatcher's
// table; ends with type -1.
const Entry* entries();
// The handler of a type, or null.
Handler find(int type);

}  // namespace game_messages
