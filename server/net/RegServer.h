// The server's entry in the public server directory: an outside TCP service (port 3015) that
// lists servers for players to find. The server only ever sends to it: a registration with its
// name, limits, port, version, player count and world texts, the player count whenever it
// changes, and a going-down notice at shut-down. Each message travels as a 4-byte big-endian
// length, then the message, which starts with FF FE FB and its type byte.
//
// The connection lives on a thread of its own (the directory thread), which owns the socket:
// the connect is one non-blocking connect waited on with poll for at most the connect time-out,
// so neither the world thread nor the console ever waits for the directory. Callers only hand
// messages and counts over. A send completes whole or counts as failed; the fourth failure in a
// row ends the registration, and a send that breaks off half-way ends it at once, since the
// directory could no longer tell where the next message begins.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/world/ServerGuiBridge.h"

class GameServer;

constexpr int DIRECTORY_PORT = 3015;

// What a registration announces.
struct RegistrationInfo {
    int playerLimit = 1;
    std::string serverName;
    bool passwordSet = false;  // the password itself never leaves the server
    std::string gmName;
    std::string email;
    std::string webPage;
    std::string messageOfTheDay;
    std::string worldInfo;
    int listenPort = 0;
    int version = 0;
    int playerCount = 0;
};

// The server's settings and live player count as a registration.
RegistrationInfo registrationInfoOf(GameServer& server);

// Message type 1. Texts are cut to what their length bytes can announce (255 bytes; 510 for
// the message of the day and the world information, whose lengths travel in two bytes); the
// player limit is clamped to 0..255. A set password is announced as one placeholder byte.
std::vector<uint8_t> buildRegistration(const RegistrationInfo& info);
// Message type 3: FF FE FB 03 and the count, 32-bit little-endian.
std::vector<uint8_t> buildPlayerCount(int count);
// Message type 2: FF FE FB 02.
std::vector<uint8_t> buildGoingDown();

class RegServer {
public:
    RegServer();
    // Stops the directory thread; sends nothing (the socket server says goodbye first).
    virtual ~RegServer();
    RegServer(const RegServer&) = delete;
    RegServer& operator=(const RegServer&) = delete;

    // "HOST" or "HOST:PORT" (port DIRECTORY_PORT when none is given); false when the text is
    // not of that form. Takes effect at the next connect.
    bool setDirectory(const std::string& hostAndPort);
    const std::string& host() const { return host_; }
    int port() const { return port_; }
    void setConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }
    void setSendTimeoutMs(int ms) { sendTimeoutMs_ = ms; }

    // The register routine, from any thread; returns at once. On the directory thread: connects
    // when not yet connected, then sends the registration. Without a connection it tells the
    // operator "Can not connect to the Registration Server" and the server stays unregistered.
    // done (optional) runs on the directory thread with the outcome: whether the registration
    // was sent whole.
    void registerServer(std::vector<uint8_t> registration, std::function<void(bool)> done = {});
    // Forgets the connection, so that the next registration connects afresh (the console's
    // Register button does this first).
    void resetConnection();
    // When registered: hands the count to the directory thread. Otherwise nothing.
    void sendPlayerCount(int count);
    // When registered: the going-down message, waiting up to timeoutMs for the directory
    // thread to have sent it (or given up). Then the registration ends.
    void sendGoingDown(int timeoutMs = 3000);

    bool registered() const { return registered_.load(); }
    bool connected() const { return connected_.load(); }
    // Send attempts finished so far (tests wait on it).
    int sendsDone() const { return sendsDone_.load(); }
    int failedSendsInARow() const { return failedSends_.load(); }

    // Ends the directory thread; messages not yet sent are dropped. Safe to call twice.
    void stop();

protected:
    // Directory thread: one step of connecting (reset 1 only forgets the connection and returns
    // -99). 0 when connected, -1 when it failed or timed out.
    int connectRegServer(const std::string& host, int reset);
    // Directory thread: one message with its length prefix, whole or not at all; the bytes
    // sent, prefix included. Counts the failures in a row and ends the registration after the
    // fourth.
    int sendRegistration(const uint8_t* bytes, int length);
    // Writes the framed bytes to the socket, waiting for room up to the send time-out; the
    // bytes that went out in sent. A seam for tests that make sends fail.
    virtual bool writeWhole(const uint8_t* bytes, size_t length, size_t& sent);

private:
    struct Job {
        enum Kind { Register, Count, GoingDown, Reset } kind = Count;
        std::vector<uint8_t> bytes;
        int count = 0;
        std::function<void(bool)> done;
    };

    void post(Job job);
    void run();
    void runJob(Job& job);
    void closeSocket();
    void endRegistration();

    std::string host_;
    int port_ = DIRECTORY_PORT;
    int connectTimeoutMs_ = 5000;
    int sendTimeoutMs_ = 2000;

    std::mutex mutex_;  // guards jobs_, stopping_, the thread's start and the going-down hand-back
    std::condition_variable wake_;
    std::condition_variable jobDone_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    bool goingDownDone_ = false;
    std::thread thread_;

    int fd_ = -1;  // directory thread only
    std::atomic<bool> registered_{false};
    std::atomic<bool> connected_{false};
    std::atomic<int> failedSends_{0};
    std::atomic<int> sendsDone_{0};
};

// A console bridge for a server without the console: every call goes to the inner bridge, and
// the player count of the live server also goes to the directory.
class DirectoryCountBridge : public ServerGuiBridge {
public:
    DirectoryCountBridge(ServerGuiBridge& inner, RegServer& directory)
        : inner_(inner), directory_(directory) {}
    void removeClient(int clientId) override { inner_.removeClient(clientId); }
    void setPing(int clientId, int ms) override { inner_.setPing(clientId, ms); }
    void addClientRows(int clientId, const char* name, const char* address) override {
        inner_.addClientRows(clientId, name, address);
    }
    void sendPlayerCount() override;
    void showNotice(const char* text, const char* caption) override { inner_.showNotice(text, caption); }

private:
    ServerGuiBridge& inner_;
    RegServer& directory_;
};
