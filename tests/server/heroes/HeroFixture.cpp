/*
 * Builds the world that hero tests run in and turns the bytes sent to a client back into messages
 * a test can compare. A hero's messages go through its client's buffer into a capturing sender;
 * received() takes those bytes, splits them by the layout table and empties the sender, so each
 * call covers one step of a test. The fixture fills the server's tables before it makes the
 * region, and addPlayer then puts heroes into that region. Teardown runs the other way, with the
 * players gone before the region's contents.
 */
#include "tests/server/heroes/HeroFixture.h"

#include <algorithm>
#include <map>

#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/TimeReq.h"
#include "server/heroes/Treasure.h"

namespace {

// i int, s string, b byte, R item record (17 ints and its text).
const std::map<int, std::string>& layouts() {
    // The stream carries no length per message, so these strings are what tells the splitter where
    // the next message starts. One letter too many or too few shifts everything after it. An empty
    // layout means the type byte stands alone.
    static const std::map<int, std::string> l = {
        {MsgType::ITEM_SLOT_CLEARED, "ii"},
        {MsgType::PATH_ACK, ""},
        {MsgType::HERO_STEP, "ii"},
        {MsgType::HERO_PLACED, "iiiiiii"},
        {MsgType::SPRITE_APPEAR, "iiiiiiisii"},
        {MsgType::SPRITE_MOVE, "iii"},
        {MsgType::SPRITE_REMOVE, "i"},
        {MsgType::EQUIPMENT_ITEM, "iiR"},
        {MsgType::BACKPACK_ITEM, "iiiR"},
        {MsgType::BACKPACK_ITEM_LOADED, "iiiR"},
        {MsgType::HERO_STATS, std::string(25, 'i')},
        {MsgType::MELEE_ATTACK, "ii"},
        {MsgType::MISSILE_ATTACK, "iii"},
        {MsgType::ENTITY_KILLED, "ii"},
        {MsgType::MELEE_RESULT, "iii"},
        {MsgType::HIT_POINTS, "i"},
        {MsgType::ITEM_EQUIPPED, "iiii"},
        {MsgType::MAP_CELL_CHANGE, "iiiibiib"},
        {MsgType::GOLD_PILE, "ii"},
        {MsgType::SPELL_ADDED, std::string(9, 'i')},
        {MsgType::SPELL_EFFECT, std::string(7, 'i')},
        {MsgType::UPDATE_HERO_SPRITE, "ii"},
        {MsgType::MESSAGE_BOX, "ssssss"},
        {MsgType::EXPERIENCE, std::string(7, 'i')},
        {MsgType::FAMILY, "si"},
        {MsgType::MANA, "i"},
        {MsgType::SPELL_REMOVED, "i"},
        {MsgType::SPELLBOOK_RESET, ""},
        {MsgType::HERO_RECORD, "ss" + std::string(32, 'i')},
        {MsgType::BACKPACK_FULL, "s"},
        {MsgType::SKILL_VALUES, "iii"},
        {MsgType::SPELLBOOK_END, ""},
        {MsgType::WALK_SPEED, "i"},
        {MsgType::MOVEMENT_STOPPED, ""},
        {MsgType::COMBAT_RELEASE, "i"},
        {MsgType::SPRITE_HIT_POINTS, "ii"},
        // Map downloads, travel, players online and chat.
        {MsgType::MAP_START, "iiisi"},
        {MsgType::MAP_TILE, "ibiib"},
        {MsgType::MAP_LINK, "isssssssssssiiiiiiiiii"},
        {MsgType::MAP_NPC, "iiiis"},
        {MsgType::MAP_COMPLETE, "iii"},
        {MsgType::MAP_TILE_UPDATE, "iiiii"},
        {MsgType::ENTER_GAME, "iii"},
        {MsgType::REGION_NOTICE, "si"},
        {MsgType::PLAYER_LIST_ENTRY, "iis"},
        {MsgType::CHAT_MESSAGE, "iss"},
        {MsgType::RETURN_POSITION, "iis"},
        {MsgType::VERSION_CHECK, "i"},
        {MsgType::CHARACTER_SAVED, ""},
        // Development, texts, riddles, rolls and closed cells.
        {MsgType::STAT_POINTS, "i"},
        {MsgType::SKILL_POINTS, "i"},
        {MsgType::TEXT_LINE, "iis"},
        {MsgType::RIDDLE, "ssii"},
        {MsgType::NO_QUEST, ""},
        {MsgType::TILE_STATUS, "iiiii"},
        {MsgType::SKILL_ROLL_RESULT, "iii"},
        {MsgType::DISCONNECT, "i"},
        // Merchants, selling and the item and spellbook answers.
        {MsgType::MERCHANT_STOCK_BEGIN, "i"},
        {MsgType::MERCHANT_STOCK_ITEM, "iR"},
        {MsgType::MERCHANT_STOCK_END, ""},
        {MsgType::SELL_LIST_BEGIN, "i"},
        {MsgType::SELL_LIST_ITEM, "iiRi"},
        {MsgType::SELL_LIST_END, ""},
        {MsgType::SPELL_PICTURES, std::string(111, 'i')},
        {MsgType::SPELL_DESCRIPTION, "s"},
        {MsgType::SPELLBOOK_SPACE, "iiii"},
        {MsgType::ITEM_USABLE, "ii"},
        // Spells.
        {MsgType::FREEZE_START, ""},
        {MsgType::FREEZE_END, ""},
        {MsgType::SPELL_RESISTED, "iii"},
        {MsgType::SPRITE_TRANSFORM, "ii"},
        {MsgType::SPRITE_TRANSFORM_END, "ii"},
        {MsgType::SPELL_CAST, ""},
        {MsgType::CREATE_ITEM_PROMPT, ""},
    };
    return l;
}

}  // namespace

// Ints are printed before texts whatever their order on the wire, because HeroMsg keeps them in
// separate lists.
std::ostream& operator<<(std::ostream& os, const HeroMsg& m) {
    os << "{" << m.type << ":";
    for (int v : m.ints) os << " " << v;
    for (const std::string& t : m.texts) os << " '" << t << "'";
    return os << "}";
}

// Walks the stream once with a shared position that both lambdas advance. A message with layout
// "ii" uses 9 bytes: one for the type and four for each int. On an unknown type or a short message
// the test fails, but the messages split before it are still returned.
std::vector<HeroMsg> splitHeroMessages(const std::vector<unsigned char>& s) {
    std::vector<HeroMsg> out;
    size_t at = 0;
    auto readInt = [&](HeroMsg& m) {
        // The bounds check comes before the load, so a short stream ends in a failure report and
        // not in a read past the end.
        if (at + 4 > s.size()) return false;
        m.ints.push_back(static_cast<int>(loadLE32(&s[at])));
        at += 4;
        return true;
    };
    auto readText = [&](HeroMsg& m) {
        if (at + 4 > s.size()) return false;
        const uint32_t n = loadLE32(&s[at]);
        at += 4;
        if (at + n > s.size()) return false;
        // The length counts a closing byte that is dropped here: "Ada" arrives with length 4 and
        // three characters are kept. A length of 0 gives an empty text.
        m.texts.emplace_back(reinterpret_cast<const char*>(&s[at]), n ? n - 1 : 0);
        at += n;
        return true;
    };
    while (at < s.size()) {
        HeroMsg m;
        m.type = s[at++];
        auto layout = layouts().find(m.type);
        if (layout == layouts().end()) {
            // Without a layout the length of this message is unknown, so there is no place to
            // resume from.
            ADD_FAILURE() << "unexpected message type " << m.type;
            break;
        }
        bool ok = true;
        // Once ok is false the short-circuit stops further reads, so a field after the break can't
        // be filled from the wrong bytes.
        for (char f : layout->second) {
            if (f == 'i') ok = ok && readInt(m);
            if (f == 's') ok = ok && readText(m);
            if (f == 'b') {
                ok = ok && at < s.size();
                // A byte joins the ints, so it counts when a test indexes them: in "iiiibiib" the
                // first byte is ints[4].
                if (ok) m.ints.push_back(s[at++]);
            }
            if (f == 'R') {
                for (int i = 0; i < ItemRecord::INTS; i++) ok = ok && readInt(m);
                ok = ok && readText(m);
            }
        }
        // The partly filled message is dropped, not returned.
        if (!ok) {
            ADD_FAILURE() << "message " << m.type << " cut short";
            break;
        }
        out.push_back(m);
    }
    return out;
}

std::vector<int> typesOf(const std::vector<HeroMsg>& msgs) {
    std::vector<int> t;
    for (const HeroMsg& m : msgs) t.push_back(m.type);
    return t;
}

int countOf(const std::vector<HeroMsg>& msgs, int type) {
    return static_cast<int>(
        std::count_if(msgs.begin(), msgs.end(), [&](const HeroMsg& m) { return m.type == type; }));
}

// The pointer refers into the vector passed in, so that vector must outlive it; the result of
// received() has to be stored first.
const HeroMsg* findMsg(const std::vector<HeroMsg>& msgs, int type) {
    for (const HeroMsg& m : msgs)
        if (m.type == type) return &m;
    return nullptr;
}

std::vector<unsigned char> clientMsg(int type, std::initializer_list<int> ints) {
    std::vector<unsigned char> bytes{static_cast<unsigned char>(type)};
    // Ints are written low byte first, to match loadLE32 in the splitter: 258 becomes 2, 1, 0, 0.
    // The shift is done on an unsigned value, so -1 gives four bytes of 255.
    for (int v : ints)
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<unsigned char>(static_cast<unsigned>(v) >> (8 * k)));
    return bytes;
}

// The first call moves the hero to the client and leaves the hero member null, so tests must use
// the returned reference afterwards. Later calls return the same hero.
Hero& HeroPlayer::play() {
    if (hero) client.setHero(hero.release());
    return *client.getHero();
}

void HeroPlayer::send(const std::vector<unsigned char>& bytes) {
    client.processMessages(bytes.data(), static_cast<int>(bytes.size()));
}

HeroPlayer::HeroPlayer(Region* region, int clientId, int x, int y) : client(clientId) {
    // The sender is attached before the hero is built, so whatever its construction sends is
    // captured too.
    client.msgBuffer()->setSender(&sent);
    hero = std::make_unique<Hero>(&client, Location(region, x, y));
    // The region gets a plain pointer while this object keeps ownership. With a null region the
    // hero is not registered anywhere.
    if (region) region->addHero(hero.get());
}

std::vector<HeroMsg> HeroPlayer::received() {
    auto msgs = splitHeroMessages(sent.allPayloads());
    sent.clear();
    return msgs;
}

HeroFixture::HeroFixture() {
    // Time state is shared between tests, so it is reset here and again in the destructor.
    QEL_TimeReq::resetForTests();
    DataTable& t = server().dataTables;
    const int zero[1] = {0};
    // These are base rows that tests change cell by cell. Spell rows go up to 330 because the
    // recall spells used in the tests reach 323.
    for (int r = 0; r < 10; r++) t.setRow(r, CHARACTER_TABLE, zero, 1);
    for (int r = 0; r <= 330; r++) t.setRow(r, SPELL_TABLE, zero, 1);
    for (int r = 0; r < 10; r++) t.setRow(r, MONSTER_TABLE, zero, 1);
    // Level increments of 100 everywhere; Max Spells 35, one spell per 10 magic skill.
    for (int r = 0; r < 10; r++) {
        for (int k = 0; k < 10; k++) t.setCell(CHARACTER_TABLE, r, 9 + k, 100);
        t.setCell(CHARACTER_TABLE, r, 20, 35);
        t.setCell(CHARACTER_TABLE, r, 21, 10);
    }
    region = std::make_unique<Region>(&map, "Heroes");
}

HeroFixture::~HeroFixture() {
    // Players go first, while the region their heroes stand in still exists. The three counts are
    // results that nobody reads.
    players.clear();
    int monsters, sources, treasures;
    region->deleteContents(monsters, sources, treasures);
    QEL_TimeReq::resetForTests();
}

// Changes one cell in the live table, so code that reads the table later sees the new value. Rows
// 0 to 9 are laid by the constructor.
void HeroFixture::setCharacter(int characterClass, int column, int value) {
    server().dataTables.setCell(CHARACTER_TABLE, characterClass, column, value);
}

void HeroFixture::setSpell(int spell, int column, int value) {
    server().dataTables.setCell(SPELL_TABLE, spell, column, value);
}

void HeroFixture::setMonster(int type, int column, int value) {
    server().dataTables.setCell(MONSTER_TABLE, type, column, value);
}

// Client ids run from 100 in order of creation. The player lives on the heap, so the returned
// reference stays valid when later calls make the vector grow.
HeroPlayer& HeroFixture::addPlayer(int x, int y, int characterClass) {
    players.push_back(
        std::make_unique<HeroPlayer>(region.get(), 100 + static_cast<int>(players.size()), x, y));
    Hero& h = *players.back()->hero;
    h.setCharacterClass(characterClass);
    h.setBodyPoints(900);
    h.recalcStats(0);
    // Other clients are cleared as well, since a newcomer may have been announced to them.
    for (auto& p : players) p->sent.clear();
    return *players.back();
}
