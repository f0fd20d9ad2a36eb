/*
 * Takes a scripted client along the whole road from a fresh session to a hero in the world, as a
 * real player's program would go. login sends one request at a time and mostly waits for its
 * answer before the next, handing the map transfer to finishDownload. teachLayouts belongs before
 * that, since it tells ScriptedClient how the messages met on the way are laid out.
 */
#include "tests/server/net/LoginRoadFixture.h"

#include <utility>

#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Hero.h"
#include "server/net/ClientMsgTypes.h"
#include "server/world/ShapeMap.h"

namespace loginroad {

void teachLayouts() {
    // One letter stands for each field, so a record is 18 fields; EQUIPMENT_ITEM puts two before
    // it and has 20, BACKPACK_ITEM has 21.
    const std::string record = std::string(17, 'i') + "s";  // an item's description
    const std::pair<int, std::string> layouts[] = {
        {MsgType::CHARACTER_SLOT, "iiisi"},
        {MsgType::CHARACTER_SAVED, ""},
        {MsgType::HERO_RECORD, "ss" + std::string(32, 'i')},
        {MsgType::HERO_STATS, std::string(25, 'i')},
        {MsgType::HERO_PLACED, std::string(7, 'i')},
        {MsgType::SPRITE_APPEAR, "iiiiiiisii"},
        {MsgType::SPRITE_REMOVE, "i"},
        {MsgType::EQUIPMENT_ITEM, "ii" + record},
        {MsgType::BACKPACK_ITEM, "iii" + record},
        {MsgType::BACKPACK_ITEM_LOADED, "iii" + record},
        {MsgType::SPELL_ADDED, std::string(9, 'i')},
        {MsgType::SPELLBOOK_END, ""},
        {MsgType::SKILL_VALUES, "iii"},
        {MsgType::EXPERIENCE, std::string(7, 'i')},
        {MsgType::FAMILY, "si"},
        {MsgType::UPDATE_HERO_SPRITE, "ii"},
        {MsgType::WALK_SPEED, "i"},
        {MsgType::COMBAT_RELEASE, "i"},
        {MsgType::PLAYER_LIST_ENTRY, "iis"},
        {MsgType::CHAT_MESSAGE, "iss"},
        {MsgType::RETURN_POSITION, "iis"},
    };
    // Layouts are set on the class, not on one client, so a single call serves every connection in
    // the process.
    for (const auto& [type, fields] : layouts) ScriptedClient::setLayout(type, fields);
}

std::vector<unsigned char> msg(int type) {
    return {static_cast<unsigned char>(type)};
}

std::vector<unsigned char> accountMsg(int type, const std::string& user) {
    auto m = msg(type);
    pushTestString(m, user);
    pushTestString(m, "pw");
    return m;
}

bool finishDownload(ScriptedClient& c) {
    ScriptedMsg m;
    // Each acknowledgement is followed by reading up to a tile message whose byte 5 closes the
    // list, and only then is the next one sent. MAP_COMPLETE ends the download; the limit of 200
    // rounds keeps a transfer that never completes from looping forever. Other messages read here
    // are dropped.
    for (int n = 0; n < 200; ++n) {
        if (!c.sendType(ClientMsgType::MAP_CHUNK_ACK)) return false;
        for (;;) {
            if (!c.next(m, WAIT_MS)) return false;
            if (m.type == MsgType::MAP_COMPLETE) return true;
            // The size test comes first because byte 5 exists only in messages of six bytes or
            // more.
            if (m.type == MsgType::MAP_TILE && m.bytes.size() > 5 && m.bytes[5] == TILE_LIST_END) break;
            if (m.type == MsgType::MAP_TILE && m.bytes.size() > 5 && m.bytes[5] == TILE_LIST_LINKS) break;
        }
    }
    return false;
}

// Returns the integer carried by ENTER_GAME, or -1 as soon as a step fails or times out.
int login(ScriptedClient& c, const std::string& user, const std::string& name, bool create) {
    ScriptedMsg m;
    auto version = msg(ClientMsgType::CLIENT_VERSION);
    pushTestInt(version, 124);
    if (!c.sendFrame(version) || !c.waitFor(MsgType::VERSION_CHECK, m, WAIT_MS) ||
        readTestInt(m.bytes, 1) != 0)
        return -1;
    if (create) {
        auto make = accountMsg(ClientMsgType::CREATE_CHARACTER, user);
        pushTestInt(make, 0);
        pushTestString(make, name);
        for (int v : {0, int{CLASS_KNIGHT}, 0, 0}) pushTestInt(make, v);
        // No answer is awaited here; the CHARACTER_SLOT wait below covers creation as well.
        if (!c.sendFrame(make)) return -1;
    }
    if (!c.sendFrame(accountMsg(ClientMsgType::LIST_CHARACTERS, user)) ||
        !c.waitFor(MsgType::CHARACTER_SLOT, m, WAIT_MS))
        return -1;
    auto data = msg(ClientMsgType::REQUEST_GAME_DATA);
    pushTestInt(data, 0);
    if (!c.sendFrame(data) || !c.waitFor(MsgType::LOADING_GAME_DATA, m, WAIT_MS)) return -1;
    auto play = msg(ClientMsgType::PLAY_CHARACTER);
    pushTestInt(play, 1);
    if (!c.sendFrame(play) || !c.waitFor(MsgType::MAP_START, m, WAIT_MS) || !finishDownload(c)) return -1;
    auto enter = accountMsg(ClientMsgType::GAME_COMMAND, user);
    // Only the type byte is kept, because the command number has to come before the user and
    // password.
    enter.erase(enter.begin() + 1, enter.end());
    pushTestInt(enter, ClientMsgType::GAME_COMMAND_ENTER_WORLD);
    pushTestString(enter, user);
    pushTestString(enter, "pw");
    pushTestInt(enter, 0);
    if (!c.sendFrame(enter)) return -1;
    // Each wait overwrites m, so ENTER_GAME must stay last for the return value to be read from
    // it.
    if (!c.waitFor(MsgType::HERO_RECORD, m, WAIT_MS) || !c.waitFor(MsgType::HERO_STATS, m, WAIT_MS) ||
        !c.waitFor(MsgType::ENTER_GAME, m, WAIT_MS))
        return -1;
    return readTestInt(m.bytes, 1);
}

}  // namespace loginroad
