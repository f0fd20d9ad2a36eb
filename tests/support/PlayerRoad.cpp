#include "tests/support/PlayerRoad.h"

#include <utility>

#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Hero.h"
#include "server/net/ClientMsgTypes.h"
#include "server/world/ShapeMap.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int VERSION = 124;
constexpr const char* PASSWORD = "pw";

Bytes msg(int type) {
    return {static_cast<unsigned char>(type)};
}

}  // namespace

Bytes roadVersionMsg() {
    Bytes m = msg(ClientMsgType::CLIENT_VERSION);
    pushTestInt(m, VERSION);
    return m;
}

Bytes roadAccountMsg(int type, const std::string& user) {
    Bytes m = msg(type);
    pushTestString(m, user);
    pushTestString(m, PASSWORD);
    return m;
}

Bytes roadCreateMsg(const std::string& user, const std::string& name) {
    Bytes m = roadAccountMsg(ClientMsgType::CREATE_CHARACTER, user);
    pushTestInt(m, 0);
    pushTestString(m, name);
    for (int v : {0, int{CLASS_KNIGHT}, 0, 0}) pushTestInt(m, v);
    return m;
}

Bytes roadEnterMsg(const std::string& user, const std::string& password) {
    Bytes m = msg(ClientMsgType::GAME_COMMAND);
    pushTestInt(m, ClientMsgType::GAME_COMMAND_ENTER_WORLD);
    pushTestString(m, user);
    pushTestString(m, password);
    pushTestInt(m, 0);
    return m;
}

void teachPlayerLayouts() {
    const std::string record = std::string(17, 'i') + "s";  // an item's description
    const std::pair<int, std::string> layouts[] = {
        {MsgType::CHARACTER_SLOT, "iiisi"},
        {MsgType::CHARACTER_SAVED, ""},
        {MsgType::HERO_RECORD, "ss" + std::string(32, 'i')},
        {MsgType::HERO_STATS, std::string(25, 'i')},
        {MsgType::HERO_PLACED, std::string(7, 'i')},
        {MsgType::SPRITE_APPEAR, "iiiiiiisii"},
        {MsgType::SPRITE_REMOVE, "i"},
        // The monsters about walk up and strike.
        {MsgType::SPRITE_MOVE, "iii"},
        {MsgType::MELEE_ATTACK, "ii"},
        {MsgType::MELEE_RESULT, "iii"},
        {MsgType::MOVEMENT_STOPPED, ""},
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
        {MsgType::REGION_NOTICE, "si"},
        {MsgType::GOLD_PILE, "ii"},
        {MsgType::ITEM_SLOT_CLEARED, "ii"},
        {MsgType::HIT_POINTS, "i"},
        {MsgType::MANA, "i"},
        {MsgType::SPRITE_HIT_POINTS, "ii"},
        {MsgType::MERCHANT_STOCK_BEGIN, "i"},
        {MsgType::MERCHANT_STOCK_ITEM, "i" + record},
        {MsgType::MERCHANT_STOCK_END, ""},
        {MsgType::SELL_LIST_BEGIN, "i"},
        {MsgType::SELL_LIST_ITEM, "ii" + record + "i"},
        {MsgType::SELL_LIST_END, ""},
    };
    for (const auto& [type, fields] : layouts) ScriptedClient::setLayout(type, fields);
}

bool finishMapDownload(ScriptedClient& c, int waitMs) {
    ScriptedMsg m;
    for (int n = 0; n < 200; ++n) {
        if (!c.sendType(ClientMsgType::MAP_CHUNK_ACK)) return false;
        for (;;) {
            if (!c.next(m, waitMs)) return false;
            if (m.type == MsgType::MAP_COMPLETE) return true;
            if (m.type == MsgType::MAP_TILE && m.bytes.size() > 5 &&
                (m.bytes[5] == TILE_LIST_END || m.bytes[5] == TILE_LIST_LINKS))
                break;
        }
    }
    return false;
}

bool travelByLink(ScriptedClient& c, const std::string& link, int waitMs) {
    ScriptedMsg m;
    Bytes follow = msg(ClientMsgType::FOLLOW_MAP_LINK);
    pushTestString(follow, link);
    if (!c.sendFrame(follow) || !c.waitFor(MsgType::MAP_START, m, waitMs) || !finishMapDownload(c, waitMs))
        return false;
    Bytes arrive = msg(ClientMsgType::GAME_COMMAND);
    pushTestInt(arrive, ClientMsgType::GAME_COMMAND_MAP_LINK);
    pushTestString(arrive, link);
    pushTestString(arrive, "");
    return c.sendFrame(arrive) && c.waitFor(MsgType::HERO_PLACED, m, waitMs);
}

bool passRoadVersionCheck(ScriptedClient& c, int waitMs) {
    ScriptedMsg m;
    return c.sendFrame(roadVersionMsg()) && c.waitFor(MsgType::VERSION_CHECK, m, waitMs) &&
           readTestInt(m.bytes, 1) == 0;
}

int enterWorldByRoad(ScriptedClient& c, const std::string& user, const std::string& name, bool create,
                     int waitMs) {
    ScriptedMsg m;
    if (!passRoadVersionCheck(c, waitMs)) return -1;
    if (create && !c.sendFrame(roadCreateMsg(user, name))) return -1;
    if (!c.sendFrame(roadAccountMsg(ClientMsgType::LIST_CHARACTERS, user)) ||
        !c.waitFor(MsgType::CHARACTER_SLOT, m, waitMs))
        return -1;
    Bytes data = msg(ClientMsgType::REQUEST_GAME_DATA);
    pushTestInt(data, 0);
    if (!c.sendFrame(data) || !c.waitFor(MsgType::LOADING_GAME_DATA, m, waitMs)) return -1;
    Bytes play = msg(ClientMsgType::PLAY_CHARACTER);
    pushTestInt(play, 1);
    if (!c.sendFrame(play) || !c.waitFor(MsgType::MAP_START, m, waitMs) || !finishMapDownload(c, waitMs))
        return -1;
    if (!c.sendFrame(roadEnterMsg(user)) || !c.waitFor(MsgType::HERO_RECORD, m, waitMs) ||
        !c.waitFor(MsgType::HERO_STATS, m, waitMs) || !c.waitFor(MsgType::ENTER_GAME, m, waitMs))
        return -1;
    return readTestInt(m.bytes, 1);
}
