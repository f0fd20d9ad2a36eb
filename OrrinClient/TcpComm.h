// The outgoing half of the TCP transport: one connection to the game server over which every
// frame goes with a 4-byte big-endian length in front. The server's frames come back on the
// connection it opens to the client's listening port, which the read thread serves; until that
// exists here, takePacket has nothing to give.
#pragma once

#include <string>

#include "OrrinClient/ClientComm.h"
#include "platform/net/Socket.h"

class TcpComm : public QEL_ClientComm {
public:
    // Connects to address:port, waiting at most timeoutMs. False (with a diagnostic) when the
    // address does not parse or nothing answers in time.
    bool connect(const std::string& address, int port, int timeoutMs);
    bool isConnected() const { return socket_.valid(); }

    // Sends the length and the frame, waiting at most a second for room; a connection that
    // takes nothing in that time or fails is closed.
    int send(const unsigned char* frame, int length, int target) override;
    bool takePacket(std::vector<unsigned char>&) override { return false; }
    void shutdown() override;

    static constexpr int MAX_FRAME = 2068;  // header and the largest body

private:
    bool sendAll(const unsigned char* bytes, size_t length);

    net::TcpSocket socket_;
};

// Opens the transport the flags ask for and keeps it in the global state: TCP when multiplayer
// (the connection may be missing when the server does not answer; the connection watch then
// asks the player), none yet in single player.
void connectToServer(const std::string& address, int port, bool singlePlayer);
