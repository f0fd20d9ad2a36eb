// The TCP transport: one connection to the game server over which every frame goes with a 4-byte
// big-endian length in front, and the read thread (ReadThread.h) that serves the connection the
// server opens back to the client's listening port. Received packets wait in a locked queue whose
// holders are recycled, so steady traffic allocates nothing; each queued packet wakes the game
// loop.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "OrrinClient/ClientComm.h"
#include "OrrinClient/ReadThread.h"
#include "platform/net/Socket.h"

class QEL_SOCK_ClientComm : public QEL_ClientComm, public PacketSink {
public:
    static constexpr int MAX_FRAME = 2048;
    // How long a send may wait for room before the connection counts as broken.
    static constexpr int SEND_TIMEOUT_MS = 1000;

    QEL_SOCK_ClientComm();
    ~QEL_SOCK_ClientComm() override;

    // One step of the non-blocking connect: 0 once connected, -1 otherwise (also when already
    // connected, without touching the socket). A failed attempt closes its socket, and the next
    // step starts afresh with a new one.
    int connectStep(const std::string& host, int port);
    // Waits up to ms for the attempt under way to move (or simply ms when none is).
    void waitForStep(int ms);
    bool isConnected() const { return connected_; }

    // Binds the listening port and starts the read thread, which reads the server's address
    // only (any address when anyPeer). The server connects back to the address our connection
    // to it comes from, so the port is bound on that address alone and other programs on this
    // machine may listen on the same port of other addresses; when anyPeer (connect-backs may
    // come by another road) or before a connection it is bound on all addresses. False when the
    // port cannot be bound.
    bool start(int listenPort, bool anyPeer);
    int listenPort() const { return reader_.boundPort(); }

    int send(const unsigned char* frame, int length, int target) override;
    int receive(unsigned char* buffer, int max) override;
    void pushReceived(const unsigned char* data, int length) override;
    // Stops the read thread; the connection stays open until the transport goes.
    void shutdown() override;

    int queuedPackets();

private:
    struct Holder {
        unsigned char data[MAX_FRAME];
        int length = 0;
    };
    bool sendAll(const unsigned char* bytes, size_t length, std::string& error);
    void connectError(const std::string& error);

    std::mutex lock_;
    std::deque<std::unique_ptr<Holder>> received_;  // oldest first
    std::vector<std::unique_ptr<Holder>> spare_;
    bool connected_ = false;
    bool started_ = false;
    net::Ipv4 serverAddress_;
    std::string lastConnectError_;
    int64_t lastConnectErrorMs_ = 0;
    net::TcpSocket socket_;
    ReadThreadContext reader_;
};

// Resolves a dotted address or a host name to an IPv4 address.
bool resolveHost(const std::string& host, net::Ipv4& out, std::string& error);

// Connects the transport, stepping every ~10 ms; after timeoutMs without success asks the
// player whether to retry ("Yes" starts another round). 0 when connected, -1 when the player
// gave up.
int connectWithRetry(QEL_SOCK_ClientComm& comm, const std::string& host, int port, int timeoutMs = 8000);

// Opens the transport the flags ask for and keeps it in the global state: in multiplayer the TCP
// connection with its read thread on the global listen port, in single player the server in a
// child process. -1 (and no transport) when the player gave up connecting or no server could be
// started; the game then ends.
int connectToServer(const std::string& address, int port, bool singlePlayer);
