/*
 * Starts and stops the server core from the console state and keeps the rows and the clock text
 * that the page shows. startServer checks the map, builds the settings from the state and passes
 * them to the core. A row is created when a client is added, is found again by its client id, and
 * is filled in later by pings and by the figures from the world. Row changes are announced through
 * changed(). The hooks rowSource, broadcaster and directory may be unset; the calls that use them
 * then do nothing.
 */
#include "OrrinServer/ServerPageModel.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "OrrinServer/DirectoryRegistration.h"
#include "OrrinServer/GameOptionsModel.h"
#include "OrrinServer/ServerGameFile.h"
#include "platform/files/PathLayer.h"
#include "platform/ui/OperatorUi.h"
#include "server/net/SocketServer.h"
#include "server/world/ConsoleServices.h"
#include "server/world/GameServer.h"

LiveServerCore::LiveServerCore(GameServer& world)
    : world_(world), sockets_(std::make_unique<SocketServer>(world)) {}

LiveServerCore::~LiveServerCore() {
    // Also runs after an explicit stop, which has emptied sockets_, so the second call returns at
    // once.
    stop();
}

void LiveServerCore::init() {
    if (sockets_) sockets_->init();
}

void LiveServerCore::start(const ServerSettings& settings) {
    if (!sockets_) return;
    // The settings go into the world before the sockets start, so that the threads begin with the
    // new values.
    world_.applySettings(settings);
    sockets_->start(settings.serverName.c_str());
}

void LiveServerCore::stop() {
    if (!sockets_) return;
    sockets_->shutdown();
    // Dropping the socket server makes the stop final: later calls of init, start and stop find no
    // sockets_ and return, and sockets() gives null.
    sockets_.reset();
}

namespace {

std::string localNowText() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // The reentrant form fills the caller's tm instead of a buffer shared by the whole process.
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%m/%d/%y %H:%M:%S", &tm);
    return buf;
}

}  // namespace

ServerPageModel::ServerPageModel(ConsoleState& state, ServerCore& core, ServerGuiBridge* bridge)
    : nowText(localNowText), state_(state), core_(core), bridge_(bridge) {}

void ServerPageModel::activate() {
    state_.applyDefaults(core_.world());
}

bool ServerPageModel::startServer() {
    if (running_) return false;
    core_.init();
    const ServerPageFields& sv = state_.server;
    const OptionsFields& o = state_.options;
    // init has already run by now, but running_ is still false, so the operator can correct the
    // map and press again.
    if (!GameOptionsModel::checkStartMap(sv.baseDir, o.mapsDir, o.startMap)) return false;
    ServerSettings settings = state_.toServerSettings(bridge_);
    // These two switches belong to the page model and not to the console state, so they are added
    // by hand.
    settings.debugCommands = debugCommands;
    settings.clientEditing = clientEditing;
    running_ = true;
    core_.start(settings);
    // Must come before the caption, which includes the address found here.
    readLocalAddress();
    clockCaption_ = "Server : " + state_.server.localAddress + " : Online Time";
    return true;
}

void ServerPageModel::stopServer() {
    running_ = false;
    // The world is asked to stop before the core takes down the sockets and threads.
    core_.world().requestStop();
    core_.stop();
}

void ServerPageModel::setPlayersAllowed(int n) {
    // 0 becomes 1 and 20 becomes 8. The state and the world get the same limited number, so the
    // label agrees with the limit in force.
    n = std::clamp(n, 1, 8);
    state_.server.playersAllowed = n;
    core_.world().playerLimit.store(n);
}

std::string ServerPageModel::playersLabel() const {
    return "Number of Players Allowed - " + std::to_string(state_.server.playersAllowed);
}

void ServerPageModel::tickClock() {
    ServerPageFields& s = state_.server;
    // Carries are settled before the new second is added, from the smallest unit up, so one tick
    // can carry all the way. After 60 seconds the next tick gives 1 minute 1 second, which is 61
    // ticks in all.
    if (s.seconds >= 60) {
        s.seconds = 0;
        ++s.minutes;
    }
    if (s.minutes >= 60) {
        s.minutes = 0;
        ++s.hours;
    }
    if (s.hours > 23) {
        s.hours = 0;
        ++s.days;
    }
    ++s.seconds;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d Days %d Hours %d Minutes %d Seconds", s.days, s.hours, s.minutes,
                  s.seconds);
    s.onlineTime = buf;
}

// The address is not used here; applyPlayerRows fills that column, together with class and level,
// once the client has a hero.
void ServerPageModel::addClientRows(int clientId, const std::string& name, const std::string&) {
    PlayerRows r;
    r.clientId = clientId;
    r.player[0] = name;
    r.player[5] = nowText();
    // Inserting at the front keeps the newest client first.
    rows_.insert(rows_.begin(), std::move(r));
    changed();
}

void ServerPageModel::removeClientRows(int clientId) {
    const auto n = rows_.size();
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [&](const PlayerRows& r) { return r.clientId == clientId; }),
                rows_.end());
    // The size tells whether anything was erased; an unknown id causes no redraw.
    if (rows_.size() != n) changed();
}

// Ping has its own column, which applyPlayerRows leaves alone, so a refresh does not wipe it. An
// id without a row is ignored.
void ServerPageModel::setPing(int clientId, int ms) {
    for (PlayerRows& r : rows_) {
        if (r.clientId != clientId) continue;
        r.player[3] = std::to_string(ms);
        changed();
        return;
    }
}

void ServerPageModel::refreshRows() {
    // With no rows to fill, the world is not asked at all.
    if (!rowSource || rows_.empty()) return;
    std::vector<PlayerRow> world;
    if (rowSource(world)) applyPlayerRows(world);
}

// Updates existing rows and adds none: a client from the world without a row here is passed over,
// as is one without a hero.
void ServerPageModel::applyPlayerRows(const std::vector<PlayerRow>& world) {
    bool any = false;
    for (const PlayerRow& w : world) {
        if (!w.hasHero) continue;
        for (PlayerRows& r : rows_) {
            if (r.clientId != w.clientId) continue;
            r.player[0] = w.userName;
            r.player[1] = w.className;
            r.player[2] = std::to_string(w.level);
            r.player[4] = w.address;
            // The order must match the statistics columns from 1 on. Column 0 is the name, so
            // column c takes figures[c - 1]; kills, in column 4, come from figures[3].
            const int figures[] = {w.bodyPoints, w.experience, w.nextLevel, w.kills, w.playerKills, w.gold};
            r.stats[0] = w.name;
            for (int c = 1; c < STATS_COLUMNS; ++c) r.stats[c] = std::to_string(figures[c - 1]);
            any = true;
            break;
        }
    }
    // One call after the loop, so a refresh of many clients announces itself once.
    if (any) changed();
}

void ServerPageModel::readLocalAddress() {
    char host[256] = {};
    // The zeroed buffer and the length one short of its size keep the name terminated even if it
    // is cut. On any failure here or below, the address keeps its old value.
    if (gethostname(host, sizeof host - 1) != 0) return;
    addrinfo hints{};
    // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) return;
    const auto* in = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
    // The address is in network byte order, so its bytes in memory are already in dotted order on
    // any machine.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&in->sin_addr.s_addr);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    state_.server.localAddress = buf;
    freeaddrinfo(res);
}

namespace {

const char* const SETTINGS_FILTER = "ODServer Game (*.odv)|*.odv;|All Files (*.*)|*.*||";

std::string settingsFolder() {
    const std::string folder = resolvePath("ServerSettings");
    struct stat st {};
    // A plain file of that name does not count as the folder; the result is then empty, as when
    // nothing is there.
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? folder : std::string();
}

}  // namespace

void ServerPageModel::saveSettings(DataProtector& protector) {
    FileChoice q;
    q.save = true;
    q.folder = settingsFolder();
    q.defaultName = state_.server.serverName;
    q.filter = SETTINGS_FILTER;
    q.defaultExtension = "odv";
    const auto chosen = operatorUi().chooseFile(q);
    // A cancelled question ends the save with no box.
    if (!chosen) return;
    const std::string path = ServerGameFile::withExtension(*chosen);
    if (!ServerGameFile::save(path, state_, protector)) {
        operatorUi().messageBox("Error could not Save File.\nPlease check the file for ReadOnly Attibutes",
                                "Save Error", BoxButtons::Ok);
    }
}

void ServerPageModel::loadSettings(DataProtector& protector) {
    FileChoice q;
    q.folder = settingsFolder();
    q.filter = SETTINGS_FILTER;
    const auto chosen = operatorUi().chooseFile(q);
    if (!chosen) return;
    const SettingsLoadResult r = ServerGameFile::load(*chosen, state_, protector);
    if (r.outcome == SettingsLoad::Incomplete) {
        // The state is untouched in this case, because load assigns it only after a complete
        // decode.
        operatorUi().messageBox(*chosen + " is not a complete settings file; nothing was loaded.",
                                "Load Error", BoxButtons::Ok);
    } else if (r.passwordLost) {
        // By now the other settings are loaded; only the password was left empty.
        operatorUi().messageBox("The saved password cannot be read by this user; type it again.", "Load",
                                BoxButtons::Ok);
    }
}

void ServerPageModel::sendBroadcast() {
    if (broadcaster) broadcaster(state_.server.broadcast);
}

void ServerPageModel::sendPlayerCount() {
    // Both an unset hook and a null link mean that there is no directory to tell.
    if (RegServer* d = directory ? directory() : nullptr)
        DirectoryRegistration(core_.world(), *d).sendPlayerCount();
}

void ServerPageModel::regServer() {
    if (RegServer* d = directory ? directory() : nullptr)
        DirectoryRegistration(core_.world(), *d).onRegServer();
}
