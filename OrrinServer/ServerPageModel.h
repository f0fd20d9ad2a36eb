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
#include "server/world/ConsoleServices.h"

class GameServer;
class RegServer;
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
    // When registered with the public server directory, the world's player count goes there.
    void sendPlayerCount() override;

    // "Reg Server": the question and, on Yes, the registration (DirectoryRegistration).
    void regServer();
    // The running server's directory link; null (or unset) while nothing runs.
    std::function<RegServer*()> directory;

    // Timer 3: the rows of every client from the world thread (ConsoleServices::playerRows);
    // without a source, or when it did not answer, the rows keep what they show.
    void refreshRows();
    std::function<bool(std::vector<PlayerRow>& out)> rowSource;
    // The first rows of each listed client that plays a hero: its class and address in the
    // player list, the hero's figures in the statistics list.
    void applyPlayerRows(const std::vector<PlayerRow>& rows);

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
