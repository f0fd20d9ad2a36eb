/*
 * Runs a complete server inside the test process and drives it from scripted clients over
 * loopback. The constructor settles the settings, builds the world, then starts the sockets on it;
 * the destructor undoes this in the opposite order. A client goes from connect, which only opens
 * the line, to session, which also waits for the connect-back and SERVER_INFO. Code that touches
 * heroes or regions is passed to runOnWorld, while the ping helpers observe the server purely
 * through its messages.
 */
#include "tests/server/net/LiveServerFixture.h"

#include <chrono>
#include <thread>

#include "qel/foundation/MsgTypes.h"
#include "server/heroes/AccountStore.h"
#include "server/heroes/Hero.h"
#include "server/net/ClientMsg.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/NetSettings.h"
#include "server/net/ServedClient.h"
#include "server/net/SocketServer.h"
#include "server/world/GameServer.h"
#include "server/world/Region.h"

// Defaults are written before configure runs, so a test can override any of them, and the world is
// built only afterwards. port_ takes whatever waitUntilListening reports, and started() accepts
// only a value above zero, so tests check it before connecting.
LiveServer::LiveServer(const std::function<void(WorldFixture&)>& configure) {
    ClientMsg::resetQueuedCountsForTests();
    resetNetSettings();
    netSettings().listenAddress = "127.0.0.1";
    netSettings().connectBackPort = testPortBase() + 1;
    world_.settings.listenPort = testPortBase();
    world_.settings.playerLimit = 1000;
    if (configure) configure(world_);
    world_.buildServer();
    sockets_ = std::make_unique<SocketServer>(world_.server());
    sockets_->init();
    sockets_->start();
    port_ = sockets_->waitUntilListening(5000);
}

LiveServer::~LiveServer() {
    // The socket server was built on world_.server(), so it has to go before that server is
    // destroyed.
    sockets_.reset();
    world_.destroyServer();
    resetNetSettings();
}

GameServer& LiveServer::server() {
    return world_.server();
}

ScriptedClient::Options LiveServer::clientOptions(const std::string& address) const {
    ScriptedClient::Options o;
    o.address = address;
    o.serverPort = port_;
    o.connectBackPort = netSettings().connectBackPort;
    return o;
}

std::unique_ptr<ScriptedClient> LiveServer::connect(const std::string& address, bool answerHeartbeats) {
    ScriptedClient::Options o = clientOptions(address);
    o.answerHeartbeats = answerHeartbeats;
    auto c = std::make_unique<ScriptedClient>(o);
    if (!c->open()) return nullptr;
    return c;
}

std::unique_ptr<ScriptedClient> LiveServer::session(const std::string& address, bool answerHeartbeats) {
    auto c = connect(address, answerHeartbeats);
    if (!c || !c->acceptConnectBack(3000)) return nullptr;
    ScriptedMsg m;
    if (!c->waitFor(MsgType::SERVER_INFO, m, 3000)) return nullptr;
    return c;
}

bool LiveServer::hasClient(const std::string& address) {
    net::Ipv4 a;
    net::Ipv4::parse(address, a);
    // A client's id is its IPv4 address as a number, so this cannot tell an old session from a
    // newer one at the same address.
    return server().lookupClient(static_cast<int>(a.asClientId())) != nullptr;
}

bool LiveServer::withHero(ScriptedClient& client, const std::function<void(Hero&)>& fn) {
    bool found = false;
    const bool ran = world_.runOnWorld([&] {
        ServedClient* served = server().findClient(static_cast<int>(client.clientId()));
        if (Hero* h = served ? served->getHero() : nullptr) {
            fn(*h);
            found = true;
        }
    });
    // True needs both: the world ran the function, and the client had a hero for fn to work on.
    return ran && found;
}

std::vector<int> answerTypes(ScriptedClient& client, const std::vector<unsigned char>& payload, int waitMs) {
    // Leftover messages would otherwise be counted as answers to this payload.
    client.inbox().clear();
    auto withPing = payload;
    withPing.push_back(static_cast<unsigned char>(ClientMsgType::PING));
    std::vector<int> types;
    ScriptedMsg m;
    if (!client.sendFrame(withPing)) return {-1};
    // The PING travels last in the same frame, so its PONG marks the end of the answers. An empty
    // result means the payload drew no answer, unlike {-1}. waitMs starts anew for each message,
    // so the whole call can take longer.
    while (client.next(m, waitMs)) {
        if (m.type == MsgType::PONG) return types;
        types.push_back(m.type);
    }
    return {-1};
}

bool LiveServer::waitUntil(const std::function<bool()>& cond, int timeoutMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the deadline, so it is evaluated at least once even with a
    // timeout of zero.
    while (!cond()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

double pingRoundTripMs(ScriptedClient& client, int timeoutMs) {
    auto t0 = std::chrono::steady_clock::now();
    if (!client.sendType(ClientMsgType::PING)) return -1;
    ScriptedMsg m;
    if (!client.waitFor(MsgType::PONG, m, timeoutMs)) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

bool enterHeroes(LiveServer& live, int count, std::vector<std::unique_ptr<ScriptedClient>>& clients,
                 int waitMs) {
    // All connect frames first, so that the connect-backs are made in the same steps.
    const size_t first = clients.size();
    for (int i = 0; i < count; ++i) {
        clients.push_back(live.connect(testClientAddress(i), true));
        if (!clients.back()) return false;
    }
    for (size_t i = first; i < clients.size(); ++i) {
        ScriptedMsg m;
        if (!clients[i]->acceptConnectBack(waitMs) || !clients[i]->waitFor(MsgType::SERVER_INFO, m, waitMs))
            return false;
    }
    bool ok = true;
    return live.world().runOnWorld([&] {
        Region* start = Region::findByName("StartMap");
        for (int i = 0; i < count && ok; ++i) {
            ServedClient* c = live.server().findClient(static_cast<int>(clients[first + i]->clientId()));
            if (!start || !c) {
                ok = false;
                break;
            }
            const std::string name = "P" + std::to_string(i);
            accountStore().login(c->handler.account, "127.0.0.1", "acct" + std::to_string(i), "pw", true);
            // Twenty heroes fill a row, and rows are two apart: i = 25 gives 15 and 22.
            auto* hero = new Hero(c, Location(start, 10 + i % 20, 20 + 2 * (i / 20)));
            hero->setName(name.c_str());
            hero->setBodyPoints(900);
            hero->recalcStats(0);
            start->addHero(hero);
            c->setHero(hero);
        }
    }) && ok;
}
