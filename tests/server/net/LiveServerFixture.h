// A running server for tests over loopback: a temporary base folder, the server core, the
// socket server with its world thread, read thread and pump, on ports of this test process.
// Scripted clients come from here, each on its own loopback address.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/world/ServerSettings.h"
#include "tests/support/ScriptedClient.h"
#include "tests/support/WorldFixture.h"

class GameServer;
class Hero;
class SocketServer;

class LiveServer {
public:
    // configure runs on the settings before the server is built; netConfigure on the network
    // settings before the sockets start.
    explicit LiveServer(const std::function<void(WorldFixture&)>& configure = {});
    ~LiveServer();
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    bool started() const { return port_ > 0; }
    GameServer& server();
    SocketServer& sockets() { return *sockets_; }
    WorldFixture& world() { return world_; }
    int port() const { return port_; }

    ScriptedClient::Options clientOptions(const std::string& address) const;
    // A client that has opened its line and sent the connect frame (not yet connected back).
    std::unique_ptr<ScriptedClient> connect(const std::string& address, bool answerHeartbeats = false);
    // A client whose session has started: connected back and SERVER_INFO received.
    std::unique_ptr<ScriptedClient> session(const std::string& address, bool answerHeartbeats = false);
    // Whether the server holds a client for this address.
    bool hasClient(const std::string& address);

    // Runs fn on the world thread with the hero the client plays; false when it has none.
    bool withHero(ScriptedClient& client, const std::function<void(Hero&)>& fn);

    // Polls cond (real time) until it holds or timeoutMs pass.
    static bool waitUntil(const std::function<bool()>& cond, int timeoutMs);

private:
    WorldFixture world_;
    std::unique_ptr<SocketServer> sockets_;
    int port_ = -1;
};

// The types the client receives for the payload, up to the answer of a PING sent after it;
// {-1} when the frame could not be sent or no PONG came within waitMs.
std::vector<int> answerTypes(ScriptedClient& client, const std::vector<unsigned char>& payload, int waitMs);

// count sessions (addresses testClientAddress(0...)) appended to clients, each with an account
// "acct<i>" logged in and a hero "P<i>" (900 body points) on StartMap; false when one failed.
bool enterHeroes(LiveServer& live, int count, std::vector<std::unique_ptr<ScriptedClient>>& clients,
                 int waitMs = 10000);

// One PING round trip of a session, in milliseconds; -1 when no PONG came within timeoutMs.
double pingRoundTripMs(ScriptedClient& client, int timeoutMs = 2000);
