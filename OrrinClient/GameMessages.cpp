/*
 * Turns server messages into changes of the client's globals, the hero's record and the open
 * screens. The dispatcher looks a type up in the table at the end and calls its handler, which
 * opens a cursor behind the type byte, reads the fields in the order they were sent, and returns
 * the length from the cursor. Fields go into locals or a fresh record first, and state changes
 * once the whole message has been read, so a message cut short has no effect. Screens and windows
 * may be absent, so they are tested before use. Map and figure messages are passed on to the
 * client map whole.
 */
#include "OrrinClient/GameMessages.h"

#include <algorithm>

#include "OrrinClient/CharacterSlots.h"
#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/ClientView.h"
#include "client/dialogs/ServerPasswordDialog.h"
#include "client/dialogs/WorldInfoDialog.h"
#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "platform/log/Diag.h"
#include "platform/ui/HostWindow.h"
#include "platform/ui/OperatorUi.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Skill.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "qel/graphics/tables/QEL_ShapeTabManager.h"

namespace game_messages {
namespace {

constexpr int CLIENT_VERSION_NUMBER = 124;
// Bounds the count announced by the server, which decides how many records the loading window
// waits for.
constexpr int MAX_SKILL_RECORDS = 200;
constexpr int LEVEL_SOUND = 90;
// Not a number of points but a mark in the skill points message: this value brings up the notice
// that no more skills can be learned.
constexpr int MAX_SKILLS_REACHED = 99;
constexpr int CHAT_LINES = 50;
constexpr int CHAT_ICON_TABLE = 180, CHAT_ICON = 15;

// The received records since the last announcement.
int skillsReceived = 0;

// The count runs from the type byte to where the cursor stands, so the type byte is included. A
// handler must have read every field before it calls this, even those it has no use for, or the
// next message in the packet would start at the wrong byte.
int done(const MsgReadCursor& c, const unsigned char* m) {
    return static_cast<int>(c.at - m);
}

// Reads in the order of the list, which therefore has to be the order of the fields in the
// message. It stops at the first field that cannot be read; the values before it have been written
// by then, so callers pass locals or a record they can still drop.
bool ints(MsgReadCursor& c, std::initializer_list<int*> values) {
    for (int* v : values)
        if (!readInt(c, *v)) return false;
    return true;
}

// Reads the type byte; the cursor then stands on the first field.
MsgReadCursor open(const unsigned char* m, int n) {
    MsgReadCursor c(m, n);
    int type = 0;
    // The type is read only to step over it, since the handler was already chosen by it.
    readByte(c, type);
    return c;
}

// Sends a message that consists of its type byte alone. The senders here share one out buffer, so
// a message has to be completed and sent before the next one is begun.
void sendType(int type) {
    MsgBuffer& out = clientGlobals().outBuffer;
    out.putByte(type);
    out.send();
}

// Answers the server's information; the server's verdict comes back as the version check, which
// decides whether the log-in is sent.
void sendVersion() {
    MsgBuffer& out = clientGlobals().outBuffer;
    out.putByte(ClientMsgType::CLIENT_VERSION);
    out.pushInt(CLIENT_VERSION_NUMBER);
    out.send();
}

ClientSprite* heroSprite() {
    return clientMap().getHeroSprite();
}

// Copies name, body points and level from the hero's record to his figure. The record has to be
// updated before the call, otherwise the figure gets the old values. Without a figure on the map
// nothing happens.
void heroSpriteTooltip() {
    ClientGlobals& g = clientGlobals();
    if (ClientSprite* s = heroSprite()) {
        s->name = g.hero->name;
        s->bodyPoints = g.hero->bodyPoints;
        s->level = g.hero->stats[ClientHero::LEVEL];
    }
}

}  // namespace

// First step of the log-in: keeps the server's details and replies with the client's version. The
// reply goes out last, so that in a network game the log-in goes no further until the password
// window, if there is one, has been answered.
int serverInfo(const unsigned char* m, int n) {
    ClientGlobals& g = clientGlobals();
    MsgReadCursor c = open(m, n);
    QEL_String name, password, master, email, web;
    for (QEL_String* s : {&name, &password, &master, &email, &web})
        if (!readString(c, *s)) return 0;
    g.serverName = name;
    g.masterName = master;
    g.masterEmail = email;
    g.webAddress = web;
    // A single player game skips the world information and the password window and replies at
    // once.
    if (g.singlePlayer) {
        sendVersion();
        return done(c, m);
    }
    showWorldInfo();
    if (password.length() > 0) {
        // The server password is checked here, by the client, and kept nowhere: the server
        // sends it with its information and is never asked about an answer.
        DLGServerPass ask;
        ask.serverPassword = password.getText();
        // If the window's pictures are missing or it closes with result 2, the game ends and no
        // version is sent. The message still counts as read, because its fields were in order.
        if (!ask.picturesLoaded() || ask.doModal() == 2) {
            g.endGame();
            return done(c, m);
        }
    }
    sendVersion();
    return done(c, m);
}

int versionCheck(const unsigned char* m, int n) {
    ClientGlobals& g = clientGlobals();
    MsgReadCursor c = open(m, n);
    int required = 0;
    if (!readInt(c, required)) return 0;
    g.requiredVersion = required;
    // A required version of 0 means that the client is accepted and may log in. Any other number
    // is kept in requiredVersion, and the connection state changes instead of a log-in being sent.
    if (required == 0)
        StartScr::sendLogin();
    else
        g.connectionState = CONN_BAD_VERSION;
    return done(c, m);
}

int disconnect(const unsigned char* m, int n) {
    ClientGlobals& g = clientGlobals();
    MsgReadCursor c = open(m, n);
    int reason = 0;
    if (!readInt(c, reason)) return 0;
    // Reason 0 ends a running connection: the logout is sent before the message box, which would
    // otherwise hold it back until the player answers, and the game ends after it. Any other
    // reason is taken as a full server and only sets the connection state.
    if (reason == 0) {
        sendType(ClientMsgType::LOGOUT);
        operatorUi().messageBox("You Have Been Disconnected by the Server.", "Server Disconnection",
                                BoxButtons::Ok);
        g.endGame();
    } else {
        g.connectionState = CONN_SERVER_FULL;
    }
    return done(c, m);
}

// Serves the types that need no action and carry nothing but their type byte, hence the fixed
// length of 1.
int noFields(const unsigned char* m, int n) {
    (void)m, (void)n;
    return 1;
}

// The text and the id are read to find the length of the message; nothing is shown or stored.
int regionNotice(const unsigned char* m, int n) {
    MsgReadCursor c = open(m, n);
    QEL_String text;
    int id = 0;
    if (!readString(c, text) || !readInt(c, id)) return 0;
    return done(c, m);
}

// Stores one character of the account. The last field, choice, is read only to get past it.
int characterSlot(const unsigned char* m, int n) {
    MsgReadCursor c = open(m, n);
    int slot = 0, level = 0, cls = 0, choice = 0;
    QEL_String name;
    if (!ints(c, {&slot, &level, &cls}) || !readString(c, name) || !readInt(c, choice)) return 0;
    ClientGlobals& g = clientGlobals();
    // With the character screen open the slot goes straight to it; otherwise it is kept in the
    // globals' slots.
    if (g.scrCharLoad)
        g.scrCharLoad->setSlot(slot, 1, name, level, cls);
    else
        g.slots.setSlot(slot, 1, name, level, cls);
    return done(c, m);
}

// Announces how many skill records follow and starts the count for them. It has to come before the
// records, since skillRecord compares its running count with the one set here.
int loadingGameData(const unsigned char* m, int n) {
    ClientGlobals& g = clientGlobals();
    MsgReadCursor c = open(m, n);
    int count = 0;
    if (!readInt(c, count)) return 0;
    // A count out of range is logged and clamped rather than refused: 250 is taken as 200 and -3
    // as 0. Loading then finishes with the 200th record.
    if (count < 0 || count > MAX_SKILL_RECORDS) {
        diagOut("LOADING_GAME_DATA - %d skill records announced; taken as %d\n", count,
                std::clamp(count, 0, MAX_SKILL_RECORDS));
        count = std::clamp(count, 0, MAX_SKILL_RECORDS);
    }
    g.skillCount = count;
    skillsReceived = 0;
    if (!g.singlePlayer && g.dlgLoadingMap) g.dlgLoadingMap->start(count, "Loading Game Data", "Please Wait");
    return done(c, m);
}

// Builds one skill from its message. The record belongs to this function until it is complete; on
// a failed read it is freed and neither the skill list nor the count changes.
int skillRecord(const unsigned char* m, int n) {
    ClientGlobals& g = clientGlobals();
    MsgReadCursor c = open(m, n);
    auto skill = std::make_unique<CSkill>();
    CSkill& s = *skill;
    if (!readString(c, s.name) || !ints(c, {&s.skillNumber, &s.key, &s.majorType, &s.minorType, &s.subType}))
        return 0;
    for (int& v : s.classAllowed)
        if (!readInt(c, v)) return 0;
    if (!ints(c, {&s.level, &s.spellType, &s.monsterType, &s.weaponType, &s.weaponClass, &s.multiplier}))
        return 0;
    s.valid = 1;
    // Ownership passes to the skill list here, so the reference s must not be used below this
    // line.
    CSkill::addReceived(std::move(skill));
    ++skillsReceived;
    if (!g.singlePlayer && g.dlgLoadingMap && g.dlgLoadingMap->isOpen()) g.dlgLoadingMap->step();
    // The record that makes the count equal to the announced one closes the loading window and
    // lets the start screen show its buttons. The step above comes first because the window is
    // gone afterwards.
    if (skillsReceived == g.skillCount) {
        if (!g.singlePlayer && g.dlgLoadingMap && g.dlgLoadingMap->isOpen()) g.dlgLoadingMap->destroyWindow();
        if (g.startScr) g.startScr->showButtons();
    }
    return done(c, m);
}

int classDefaults(const unsigned char* m, int n) {
    ClientGlobals& g = clientGlobals();
    MsgReadCursor c = open(m, n);
    int count = 0;
    int values[MSG_MAX_ARRAY_COUNT] = {};
    if (!readIntArray(c, count, values, MSG_MAX_ARRAY_COUNT)) return 0;
    CharacterSlots& s = g.slots;
    // Nine values are kept whatever the message holds: with 4 received, places 4 to 8 become 0,
    // and with 12 the last three are ignored.
    for (int i = 0; i < 9; ++i) s.classDefaults[i] = i < count ? values[i] : 0;
    s.classDefaultsReceived = 1;
    // The values stay in the slots as well, so they are still there when the choice screen is not
    // open at this moment.
    if (g.scrCharChoice) g.scrCharChoice->showDefaultStats(s.classDefaults);
    return done(c, m);
}

// The server's answer to the request to play. Results 1 and 2 refuse the character because of its
// level and only change the connection state; any other result puts the hero into the game. The
// two family amounts are stored in either case.
int enterGame(const unsigned char* m, int n) {
    ClientGlobals& g = clientGlobals();
    MsgReadCursor c = open(m, n);
    int result = 0, leave = 0, join = 0;
    if (!ints(c, {&result, &leave, &join})) return 0;
    g.familyLeaveCost = leave;
    g.familyJoinReward = join;
    if (result == 1) {
        g.connectionState = CONN_LEVEL_TOO_HIGH;
        return done(c, m);
    }
    if (result == 2) {
        g.connectionState = CONN_LEVEL_TOO_LOW;
        return done(c, m);
    }
    // The hero enters with full mana. This has to precede the gauge updates, which would otherwise
    // show the old amount.
    g.hero->manaPoints = g.hero->stats[ClientHero::MAX_MANA];
    if (ScrMain* panel = clientGlobals().scrMain.get()) panel->updateBodyPointsGauge();
    if (ScrMain* panel = clientGlobals().scrMain.get()) panel->updateManaGauge();
    // An empty spellbook has no first entry: nothing is selected or announced.
    if (g.selectedSpell) {
        if (g.scrMain)
            g.scrMain->showSelectedSpell(g.selectedSpell->spell, g.selectedSpell->kind,
                                         g.selectedSpell->element);
        MsgBuffer& out = g.outBuffer;
        out.putByte(ClientMsgType::SELECT_SPELL);
        out.pushInt(g.selectedSpell->spell);
        out.send();
        // Every spell hot key starts out with the selected spell. The keys only point at the gem
        // and do not own it.
        for (ClientGem*& k : g.hotKeySpells) k = g.selectedSpell;
    }
    if (ClientSprite* s = heroSprite()) s->setSpellReady(1);
    g.inGame = 1;
    g.heroEffectAnimation.reset();
    if (g.view) g.view->armAutoSave();
    sendType(ClientMsgType::REQUEST_SPELL_PICTURES);
    clientMap().checkMapLinks();
    // Clears the pending action after the links have been checked and before the acknowledgement,
    // so the hero starts with no action left over.
    g.pendingAction = ClientMap::NO_PENDING;
    sendType(ClientMsgType::ENTER_GAME_ACK);
    return done(c, m);
}

// Keeps the list of players by id. Action 0 adds an entry unless the id is already listed, in
// which case the old name stays; action 1 removes the id and does nothing if it is not there.
// Other actions leave the list alone.
int playerListEntry(const unsigned char* m, int n) {
    ClientGlobals& g = clientGlobals();
    MsgReadCursor c = open(m, n);
    int id = 0, action = 0;
    QEL_String name;
    if (!ints(c, {&id, &action}) || !readString(c, name)) return 0;
    auto& list = g.playerList;
    auto same = [id](const std::pair<std::string, int>& e) { return e.second == id; };
    if (action == 0 && std::none_of(list.begin(), list.end(), same)) list.emplace_back(name.getText(), id);
    if (action == 1) list.erase(std::remove_if(list.begin(), list.end(), same), list.end());
    return done(c, m);
}

int chatMessage(const unsigned char* m, int n) {
    ClientGlobals& g = clientGlobals();
    MsgReadCursor c = open(m, n);
    int id = 0;
    QEL_String name, text;
    if (!readInt(c, id) || !readString(c, name) || !readString(c, text)) return 0;
    if (g.dlgChat) {
        if (g.dlgChat->lineCount > CHAT_LINES) --g.dlgChat->lineCount;
        ++g.dlgChat->lineCount;
    }
    if (QEL_IsoMap* map = clientMap().getIsoMap()) {
        // The chat icon on the map tells of a message while the chat window is not shown; with the
        // window in view the icon is taken away.
        if (g.dlgChat && g.dlgChat->isShown()) {
            map->setIconA(0, 0, 0, nullptr);
        } else {
            int w = 0, h = 0;
            if (g.mainFrame) g.mainFrame->clientSize(w, h);
            QEL_BaseShape* icon =
                g.shapeTables ? g.shapeTables->getShape(CHAT_ICON_TABLE, CHAT_ICON) : nullptr;
            // The place is measured from the right edge of the frame: a client width of 800 puts
            // the icon at 720.
            map->setIconA(w - 80, 10, 1, icon);
        }
    }
    return done(c, m);
}

// ---- The hero ----

int heroRecord(const unsigned char* m, int n) {
    ClientGlobals& g = clientGlobals();
    ClientHero& h = *g.hero;
    MsgReadCursor c = open(m, n);
    QEL_String name, familyName;
    // The 26 numbers are stored by their position below, so both the size and the indices have to
    // follow the message's field order. All of them and the six keys are read before the hero is
    // touched.
    int v[26] = {};
    int keys[6] = {};
    if (!readString(c, name) || !readString(c, familyName)) return 0;
    for (int& x : v)
        if (!readInt(c, x)) return 0;
    for (int& x : keys)
        if (!readInt(c, x)) return 0;
    h.name = name;
    h.familyName = familyName;
    h.heroClass = v[0];
    h.bodyPoints = v[1];
    h.manaPoints = v[2];
    // Maximum body points, strength, dexterity, accuracy, defense, concentration, will power,
    // maximum mana: stats 0..7 in that order.
    for (int i = 0; i < 8; ++i) h.stats[i] = v[3 + i];
    h.stats[ClientHero::LEVEL] = v[11];
    h.stats[ClientHero::BASE_SPELLS] = v[12];
    for (int i = 0; i < ClientHero::PROGRESS_COUNT; ++i) h.progress[i] = v[13 + i];
    h.activeHand = v[18];
    h.familyValue = v[19];
    h.magicSkill = v[20];
    h.maxSpells = v[21];
    h.magicSkillPerSpell = v[22];
    h.questNumber = v[23];
    h.gender = v[24];
    h.creationChoice = v[25];
    std::copy(std::begin(keys), std::end(keys), g.spellKeys);
    return done(c, m);
}

// Replaces the hero's statistics, both the base values and the modified ones, and then refreshes
// what shows them. The record is filled first because the screens are updated from it.
int heroStats(const unsigned char* m, int n) {
    ClientGlobals& g = clientGlobals();
    ClientHero& h = *g.hero;
    MsgReadCursor c = open(m, n);
    int v[25] = {};
    for (int& x : v)
        if (!readInt(c, x)) return 0;
    // The eight statistics in the message's order.
    static constexpr int ORDER[8] = {ClientHero::STRENGTH,      ClientHero::DEXTERITY,  ClientHero::DEFENSE,
                                     ClientHero::CONCENTRATION, ClientHero::WILL_POWER, ClientHero::MAX_BODY,
                                     ClientHero::MAX_MANA,      ClientHero::ACCURACY};
    // The order differs from the one in heroRecord, so the table translates it: v[0] goes to
    // strength and v[5] to maximum body points. The modified values use the same table from v[15]
    // on, so v[20] is the modified maximum.
    for (int i = 0; i < 8; ++i) h.stats[ORDER[i]] = v[i];
    h.stats[ClientHero::LEVEL] = v[8];
    h.progress[4] = v[9];
    h.stats[ClientHero::BASE_SPELLS] = v[10];
    h.magicSkill = v[11];
    h.maxSpells = v[12];
    h.magicSkillPerSpell = v[13];
    const int attackTime = v[14];
    for (int i = 0; i < 8; ++i) h.modifiedStats[ORDER[i]] = v[15 + i];
    h.modifiedStats[ClientHero::BASE_SPELLS] = v[23];
    h.heroClass = v[24];
    // Negative body points are replaced by the maximum, which must be the new one stored above: -1
    // with a maximum of 40 becomes 40.
    if (h.bodyPoints < 0) h.bodyPoints = h.stats[ClientHero::MAX_BODY];
    // The statistics screen is redrawn only when it is built and is the root widget of graphics
    // system 2, that is, when it is the one on display there.
    if (ScrCharStats* stats = g.scrCharStats.get(); stats && stats->isBuilt() && graphicsSystemFor(2) &&
                                                     graphicsSystemFor(2)->getRootWidget() == stats->getWidget())
        stats->updateStats();
    if (ScrHero* hero = clientGlobals().scrHero.get()) hero->updateStats();
    if (ScrMain* panel = clientGlobals().scrMain.get()) panel->updateBodyPointsGauge();
    if (ScrMain* panel = clientGlobals().scrMain.get()) panel->updateManaGauge();
    if (ScrMain* panel = clientGlobals().scrMain.get()) panel->updateExperience();
    if (ClientSprite* s = heroSprite()) {
        // The attack time has no place in the hero's record; it goes straight to the figure and is
        // dropped when there is none.
        s->setAttackTime(attackTime);
        heroSpriteTooltip();
    }
    return done(c, m);
}

// Stores the hero's current body points, then updates the three places that show them: hero
// screen, gauge and the figure's tooltip.
int hitPoints(const unsigned char* m, int n) {
    MsgReadCursor c = open(m, n);
    int body = 0;
    if (!readInt(c, body)) return 0;
    clientGlobals().hero->bodyPoints = body;
    if (ScrHero* hero = clientGlobals().scrHero.get()) hero->updateStats();
    if (ScrMain* panel = clientGlobals().scrMain.get()) panel->updateBodyPointsGauge();
    heroSpriteTooltip();
    return done(c, m);
}

// Works like hitPoints, but leaves the figure alone, since its tooltip carries no mana.
int mana(const unsigned char* m, int n) {
    MsgReadCursor c = open(m, n);
    int value = 0;
    if (!readInt(c, value)) return 0;
    clientGlobals().hero->manaPoints = value;
    if (ScrHero* hero = clientGlobals().scrHero.get()) hero->updateStats();
    if (ScrMain* panel = clientGlobals().scrMain.get()) panel->updateManaGauge();
    return done(c, m);
}

int experience(const unsigned char* m, int n) {
    ClientGlobals& g = clientGlobals();
    ClientHero& h = *g.hero;
    MsgReadCursor c = open(m, n);
    int xp = 0, kills = 0, level = 0, ups = 0, left = 0, next = 0, flag = 0;
    if (!ints(c, {&xp, &kills, &level, &ups, &left, &next, &flag})) return 0;
    h.progress[0] = xp;
    h.progress[1] = kills;
    h.stats[ClientHero::LEVEL] = level;
    h.progress[2] = ups;
    h.progress[3] = left;
    h.progress[4] = next;
    // The sound plays on any change from the last known level, and lastLevel then takes the new
    // one: going from 4 to 5 plays it once, and further messages with level 5 are silent.
    if (level != g.lastLevel) {
        g.playSound(LEVEL_SOUND);
        g.lastLevel = level;
    }
    if (ScrMain* panel = clientGlobals().scrMain.get()) panel->updateExperience();
    return done(c, m);
}

int statPoints(const unsigned char* m, int n) {
    MsgReadCursor c = open(m, n);
    int left = 0;
    if (!readInt(c, left)) return 0;
    if (StatSkillScr* screen = clientGlobals().statSkillScr.get()) screen->updateStats();
    return done(c, m);
}

int skillPoints(const unsigned char* m, int n) {
    MsgReadCursor c = open(m, n);
    int left = 0;
    if (!readInt(c, left)) return 0;
    // The box comes before the refresh, so the skill screen is updated after the player has closed
    // it.
    if (left == MAX_SKILLS_REACHED)
        operatorUi().messageBox(
            "Your character has reached the maximum number of skills\nallowed in this game. You can only "
            "increase "
            "your characters stats",
            "Maximum Skills Reached", BoxButtons::Ok);
    if (SkillStatScr* screen = clientGlobals().skillStatScr.get()) screen->updateSkills();
    return done(c, m);
}

int skillValues(const unsigned char* m, int n) {
    ClientHero& h = *clientGlobals().hero;
    MsgReadCursor c = open(m, n);
    int place = 0, key = 0, value = 0;
    if (!ints(c, {&place, &key, &value})) return 0;
    // A place outside the hero's skill slots is ignored, but the message still counts as read and
    // the rest of the packet is kept.
    if (place >= 0 && place < ClientHero::SKILL_SLOTS) {
        h.skillKeys[place] = key;
        h.skillLevels[place] = value;
    }
    return done(c, m);
}

int skillValuesAll(const unsigned char* m, int n) {
    ClientHero& h = *clientGlobals().hero;
    MsgReadCursor c = open(m, n);
    int keys[MSG_MAX_ARRAY_COUNT] = {}, values[MSG_MAX_ARRAY_COUNT] = {};
    int keyCount = 0, valueCount = 0;
    if (!readIntArray(c, keyCount, keys, MSG_MAX_ARRAY_COUNT) ||
        !readIntArray(c, valueCount, values, MSG_MAX_ARRAY_COUNT))
        return 0;
    // Each array is cut to the hero's slots, as the message may hold more than fit. Places beyond
    // a shorter array keep their former values.
    std::copy_n(keys, std::min(keyCount, ClientHero::SKILL_SLOTS), h.skillKeys);
    std::copy_n(values, std::min(valueCount, ClientHero::SKILL_SLOTS), h.skillLevels);
    return done(c, m);
}

int family(const unsigned char* m, int n) {
    ClientHero& h = *clientGlobals().hero;
    MsgReadCursor c = open(m, n);
    QEL_String name;
    int member = 0;
    if (!readString(c, name) || !readInt(c, member)) return 0;
    h.familyName = name;
    h.familyValue = member;
    // The links are checked again once the new family is in the hero's record.
    clientMap().checkMapLinks();
    return done(c, m);
}

int walkSpeed(const unsigned char* m, int n) {
    MsgReadCursor c = open(m, n);
    int period = 0;
    if (!readInt(c, period)) return 0;
    ClientGlobals& g = clientGlobals();
    // Sets the walk timer anew with the server's period. A period of 0 or less is ignored and the
    // present pace stays.
    if (g.view && period > 0) g.view->setTimer(TIMER_WALK, period);
    return done(c, m);
}

int movementStopped(const unsigned char* m, int n) {
    (void)m, (void)n;
    // Only raises a flag; the hero is not halted within this call.
    clientGlobals().stopRequested = 1;
    return 1;
}

int freezeStart(const unsigned char* m, int n) {
    (void)m, (void)n;
    // The flag sits on the figure, not in the hero's record, so without a figure the message has
    // no effect.
    if (ClientSprite* s = heroSprite()) s->frozen = 1;
    return 1;
}

int freezeEnd(const unsigned char* m, int n) {
    (void)m, (void)n;
    if (ClientSprite* s = heroSprite()) s->frozen = 0;
    return 1;
}

namespace {
// This and the following functions give the client map's methods the plain function form that the
// table needs. The map is fetched at each call, so the table holds no pointer to it.
int mapStart(const unsigned char* m, int n) {
    return clientMap().startMapLoad(m, n);
}
int mapTile(const unsigned char* m, int n) {
    return clientMap().addTile(m, n);
}
int mapComplete(const unsigned char* m, int n) {
    return clientMap().finishMapLoad(m, n);
}
int mapTileUpdate(const unsigned char* m, int n) {
    return clientMap().updateTile(m, n);
}
int mapNpc(const unsigned char* m, int n) {
    return clientMap().addNpc(m, n);
}
int mapLink(const unsigned char* m, int n) {
    return clientMap().addMapLink(m, n);
}
int reserved25(const unsigned char* m, int n) {
    return clientMap().skipUnusedMsg(m, n);
}
int sprites(const unsigned char* m, int n) {
    return clientMap().updateSprites(m, n);
}
int spriteTile(const unsigned char* m, int n) {
    return clientMap().updateSpriteTile(m, n);
}

// Pairs each served type with its handler. Several figure types share one handler, which can tell
// them apart because it receives the message from its type byte on. The entry with type -1 must
// stay last: the search below stops there and has no other bound.
const Entry ENTRIES[] = {
    {MsgType::RESERVED_23, noFields},
    {MsgType::RESERVED_25, reserved25},
    {MsgType::MAP_START, mapStart},
    {MsgType::MAP_TILE, mapTile},
    {MsgType::MAP_COMPLETE, mapComplete},
    {MsgType::MAP_TILE_UPDATE, mapTileUpdate},
    {MsgType::MAP_RESIZE, sprites},
    {MsgType::PATH_ACK, sprites},
    {MsgType::HERO_STEP, sprites},
    {MsgType::SERVER_INFO, serverInfo},
    {MsgType::HERO_PLACED, sprites},
    {MsgType::SPRITE_APPEAR, sprites},
    {MsgType::SPRITE_MOVE, sprites},
    {MsgType::SPRITE_REMOVE, sprites},
    {MsgType::HERO_STATS, heroStats},
    {MsgType::HIT_POINTS, hitPoints},
    {MsgType::MAP_CELL_CHANGE, spriteTile},
    {MsgType::MAP_NPC, mapNpc},
    {MsgType::MAP_LINK, mapLink},
    {MsgType::CLASS_DEFAULTS, classDefaults},
    {MsgType::UPDATE_HERO_SPRITE, sprites},
    {MsgType::STAT_POINTS, statPoints},
    {MsgType::SKILL_POINTS, skillPoints},
    {MsgType::SKILL_VALUES_ALL, skillValuesAll},
    {MsgType::EXPERIENCE, experience},
    {MsgType::FAMILY, family},
    {MsgType::MANA, mana},
    {MsgType::PONG, noFields},
    {MsgType::SPRITE_STOP, sprites},
    {MsgType::REGION_NOTICE, regionNotice},
    {MsgType::LOADING_GAME_DATA, loadingGameData},
    {MsgType::SKILL_RECORD, skillRecord},
    {MsgType::CHARACTER_SLOT, characterSlot},
    {MsgType::HERO_RECORD, heroRecord},
    {MsgType::CHARACTER_SAVED, noFields},
    {MsgType::FREEZE_START, freezeStart},
    {MsgType::FREEZE_END, freezeEnd},
    {MsgType::SKILL_VALUES, skillValues},
    {MsgType::ENTER_GAME, enterGame},
    {MsgType::WALK_SPEED, walkSpeed},
    {MsgType::PLAYER_LIST_ENTRY, playerListEntry},
    {MsgType::VERSION_CHECK, versionCheck},
    {MsgType::MOVEMENT_STOPPED, movementStopped},
    {MsgType::DISCONNECT, disconnect},
    {MsgType::CHAT_MESSAGE, chatMessage},
    {-1, nullptr},
};
}  // namespace

const Entry* entries() {
    return ENTRIES;
}

Handler find(int type) {
    // A linear search up to the closing entry; an unlisted type, or a negative one, gives null,
    // which the caller has to test before calling.
    for (const Entry* e = ENTRIES; e->type >= 0; ++e)
        if (e->type == type) return e->handler;
    return nullptr;
}

}  // namespace game_messages
