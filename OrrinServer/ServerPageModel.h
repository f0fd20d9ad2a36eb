// The Server page without the toolkit: the server's own settings (in the console state), the
// start of the server core, the online clock, and the player and statistics rows that the
// bridge's calls change. All of it runs on the user-interface thread; the world and the read
// thread reach it only through ConsoleGuiBridge, which posts their calls here.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OrrinServer/ConsoleGuiBridge.h"
#include "OrrinServer/ConsoleState.h"

class GameServer;
class SocketServer;
class DataProtector;

// What "Start Server" and the closing do to the server core.
class ServerCore {
public:
    virtual ~ServerCore() = default;
    // Every press, before the start-map test.
    virtual void init() = 0;
    // The settings into the world, then the world thread and the read thread.
    virtual void start(const ServerSettings& settings) = 0;
    // The world thread ended after its pass, then the read thread, the pump, the workers and the
    // clients. Safe when nothing was started, and twice.
    virtual void stop() = 0;
    virtual GameServer& world() = 0;
};

// The landed core: one GameServer and one SocketServer.
class LiveServerCore : public ServerCore {
public:
    explicit LiveServerCore(GameServer& world);
    ~LiveServerCore() override;
    void init() override;
    void start(const ServerSettings& settings) override;
    void stop() override;
    GameServer& world() override { return world_; }
    SocketServer* sockets() { return sockets_.get(); }

private:
    GameServer& world_;
    std::unique_ptr<SocketServer> sockets_;
};

// Player list columns: name, class, level, ping, address, time logged on.
constexpr int PLAYER_COLUMNS = 6;
// Statistics columns: name, body points, experience, next level, kills, PC kills, gold.
constexpr int STATS_COLUMNS = 7;

struct PlayerRows {
    int clientId;
    std::string player[PLAYER_COLUMNS];
    std::string stats[STATS_COLUMNS];
};

// What the world thread tells of one listed client that has a hero, for its two rows.
struct PlayerRowFacts {
    int clientId = 0;
    std::string userName;
    int heroClass = 0;
    int level = 0;
    std::string address;
    std::string heroName;
    int bodyPoints = 0, totalExperience = 0, nextLevel = 0, kills = 0, playerKills = 0, gold = 0;
};

class ServerPageModel : public ServerPageCalls {
public:
    ServerPageModel(ConsoleState& state, ServerCore& core, ServerGuiBridge* bridge);

    // First activation: the console's defaults, once.
    void activate();

    // "Start Server": false (and nothing started) when the start map is missing.
    bool startServer();
    bool running() const { return running_; }
    // The closing.
    void stopServer();

    // "Save" and "Load": the file question, then the settings file in the folder
    // "ServerSettings" (the current folder when it is missing). A Save that fails, a file cut
    // short and a saved password this user cannot read are each told in a box.
    void saveSettings(DataProtector& protector);
    void loadSettings(DataProtector& protector);

    // "Send": the broadcast text to every player with a hero, through the world thread; no
    // sender, no broadcast.
    void sendBroadcast();
    std::function<void(const std::string& text)> broadcaster;

    // The players trackbar: the field and, at once, the world's player limit.
    void setPlayersAllowed(int n);
    std::string playersLabel() const;
    // The clock group box's caption.
    const std::string& clockCaption() const { return clockCaption_; }

    // Timer 4: one second of the online clock; the new text is in the state.
    void tickClock();

    // The bridge's calls.
    void addClientRows(int clientId, const std::string& name, const std::string& address) override;
    void removeClientRows(int clientId) override;
    void setPing(int clientId, int ms) override;
    void sendPlayerCount() override {}

    // Timer 3: asks for the facts of every listed client; the world thread's answer comes back
    // through applyRowFacts. Without a source the rows keep what the bridge wrote.
    void refreshRows();
    std::function<void(std::vector<int> clientIds)> askRowFacts;
    // The first rows of that client: user name, class, level and address in the player list, the
    // hero's figures in the statistics list. Nothing for a client without rows.
    void applyRowFacts(const PlayerRowFacts& facts);

    // Rows newest first.
    const std::vector<PlayerRows>& rows() const { return rows_; }
    // Called after every change of the rows.
    void onRowsChanged(std::function<void()> f) { rowsChanged_ = std::move(f); }

    // The program's switches that no page shows.
    int debugCommands = 0;
    int clientEditing = 0;

    // Test seam: the local time text of a new row.
    std::function<std::string()> nowText;

private:
    void readLocalAddress();
    void changed() {
        if (rowsChanged_) rowsChanged_();
    }

    ConsoleState& state_;
    ServerCore& core_;
    ServerGuiBridge* bridge_;
    bool running_ = false;
    std::string clockCaption_ = "Server Clock";
    std::vector<PlayerRows> rows_;
    std::function<void()> rowsChanged_;
};
