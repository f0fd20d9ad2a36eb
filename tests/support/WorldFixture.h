// A world for one test: a fresh temporary base folder, a GameServer built on it (the numeric
// tables load from the folder, the file helpers resolve names against it) and helpers to start
// and stop the world thread and to run code on it. Everything goes again with the fixture, and
// the time-request queue is emptied before and after, so tests never see each other's state.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "server/world/ServerGuiBridge.h"
#include "server/world/ServerSettings.h"

class GameServer;
class WorldThread;

class WorldFixture {
public:
    WorldFixture();
    ~WorldFixture();
    WorldFixture(const WorldFixture&) = delete;
    WorldFixture& operator=(const WorldFixture&) = delete;

    // The temporary base folder, and a name inside it.
    const std::string& baseDir() const { return baseDir_; }
    std::string path(const std::string& relative) const { return baseDir_ + "/" + relative; }
    // Writes a file under the base folder, creating its folders. False when it failed.
    bool writeFile(const std::string& relative, const void* bytes, size_t n);
    bool writeFile(const std::string& relative, const std::string& text);
    // The file's bytes; empty when it cannot be read.
    std::string readFile(const std::string& relative) const;

    // Used by buildServer; baseDir is preset to the folder and gui to a logging bridge.
    ServerSettings settings;
    LoggingGuiBridge gui;

    // Builds the server from settings (destroying one built before); files meant for its
    // construction go into the folder first.
    GameServer& buildServer();
    // The server, built on first use.
    GameServer& server();
    void destroyServer();

    // Starts the world thread on the server (building it when needed) and returns once its
    // loop runs; stopWorld asks it to stop and joins it.
    void startWorld();
    void stopWorld();
    WorldThread* world() { return world_.get(); }

    // Runs fn on the running world thread, as a time request due now, and waits for it to have
    // run. False when it did not run within the timeout.
    bool runOnWorld(const std::function<void()>& fn, int timeoutMs = 5000);

private:
    std::string baseDir_;
    std::unique_ptr<GameServer> server_;
    std::unique_ptr<WorldThread> world_;
};
