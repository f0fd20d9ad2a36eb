// What the operator's console reads and changes of the running world: the player and
// statistics rows, the chat log and the game master's chat, the Map Info walk over the loaded
// regions, and the character editor (its read, its write and its five actions).
//
// Every service runs on the world thread: it is posted there as a time request due at once and
// awaited with a time-out, so the console never walks a region, reads the chat log or touches a
// hero while the world changes them. Call the services from the console's thread (or any thread
// but the world thread); a service that did not run in time never runs, and says so.
#pragma once

#include <functional>
#include <string>
#include <vector>

class GameServer;
class QEL_String;

// Appends a line to the server's chat log, first dropping the oldest line when the log holds
// more than 50, so that it never holds more than 51. World thread only.
void appendChatLine(GameServer& server, const QEL_String& line);

// Runs fn on the world thread as a time request due at once and waits up to timeoutMs for it
// to have run. False when it did not run in time; it then never runs.
bool runOnWorldThread(const std::function<void()>& fn, int timeoutMs);

enum class ServiceResult {
    Done,
    NoHero,    // no such client, or it plays no hero
    Refused,   // the values were not acceptable
    TimedOut,  // the world thread did not run the service in time
};

// The class column's text for a class number: "Knight" ... "Mrem", "Error" for 3 and outside.
const char* heroClassName(int characterClass);

// One connected client's rows of the player and statistics lists.
struct PlayerRow {
    int clientId = 0;
    std::string address;
    std::string userName;  // the account's name
    bool hasHero = false;
    std::string name;
    std::string className;
    int level = 0;
    int bodyPoints = 0;
    int experience = 0;
    int nextLevel = 0;
    int kills = 0;
    int playerKills = 0;
    int gold = 0;  // all gold of the backpack
    int ping = 0;  // the last heartbeat reply time
};

// The character editor's values, in the order of its grid.
constexpr int CHARACTER_VALUES = 16;
extern const char* const CHARACTER_VALUE_LABELS[CHARACTER_VALUES];

struct CharacterValues {
    std::string name;
    int characterClass = 0;  // a class number; the hero's own class is always accepted
    int gender = 0;
    std::string familyName;
    int values[CHARACTER_VALUES] = {};
};

// The character editor's actions on the hero of one client.
enum class CharacterAction {
    DropEquipment,  // every worn piece but slots 6 and 13 goes to the ground
    Kill,
    GiveGold,  // one pile of 5000 pieces through the hero's gold rules
    Disconnect,
    Save,  // the hero's file, then CHARACTER_SAVED to its client
};

// What the Map Info page shows of one loaded region.
struct MapInfoRegion {
    struct Player {
        std::string name;
        bool dead = false;
        int x = 0, y = 0;
    };
    struct MonsterRow {
        int x = 0, y = 0;
        std::string typeName;  // the name of its type record
        int type = 0;          // its type number
    };
    struct Npc {
        std::string name;
        std::string role;  // "Text Giver", "Quest Giver" ...; empty for a role without a label
        int x = 0, y = 0;
    };
    struct Link {
        std::string name;
        std::string toMap;
        int x = 0, y = 0;
    };
    struct Item {
        std::string name;
        int x = 0, y = 0;
    };
    std::string name;
    int mapId = 0;
    std::vector<Player> players;
    std::vector<MonsterRow> monsters;
    std::vector<Npc> npcs;
    std::vector<Link> links;
    std::vector<Item> items;
};

// The Map Info page's label of an NPC role number; empty when it has none.
const char* npcRoleLabel(int role);

class ConsoleServices {
public:
    static constexpr int DEFAULT_TIMEOUT_MS = 2000;
    static constexpr int GIFT_GOLD = 5000;

    explicit ConsoleServices(GameServer& server, int timeoutMs = DEFAULT_TIMEOUT_MS)
        : server_(server), timeoutMs_(timeoutMs) {}

    // Every connected client, in order of connection.
    ServiceResult playerRows(std::vector<PlayerRow>& out);
    // The chat log, oldest line first ("name->text", at most 51 lines).
    ServiceResult chatLog(std::vector<std::string>& out);
    ServiceResult clearChatLog();
    // The game master speaks: the line goes into the chat log, and CHAT_MESSAGE from the game
    // master (sender -2) to every hero with a client (target below 0) or to the client with
    // that id.
    ServiceResult gameMasterChat(int target, const std::string& text);
    // The game master's broadcast: a MESSAGE_BOX "Message from Game Master" with the text to
    // every client that has a hero; nothing for a world without players.
    ServiceResult broadcast(const std::string& text);
    // Every loaded region with its players, monsters, NPCs, links and items.
    ServiceResult mapInfo(std::vector<MapInfoRegion>& out);

    ServiceResult readCharacter(int clientId, CharacterValues& out);
    // Writes the values into the hero, gives it the figure of its gender, class and weapon,
    // recalculates it and sends HERO_STATS and HERO_RECORD to its client.
    ServiceResult writeCharacter(int clientId, const CharacterValues& in);
    ServiceResult act(int clientId, CharacterAction action);
    // GM_TELEPORT to the hero's client: it answers with its own teleport request, which the
    // world checks as any other. A map name longer than the editor's names is refused.
    ServiceResult teleport(int clientId, const std::string& mapName, int x, int y);

private:
    ServiceResult onWorld(const std::function<ServiceResult()>& fn);

    GameServer& server_;
    int timeoutMs_;
};
