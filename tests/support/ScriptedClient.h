// A scripted client program for tests: binds its own loopback address, listens there for the
// server's connect-back, opens its line to the server with the connect frame and sends
// messages with the big-endian length prefix; it reads the little-endian-prefixed frames of the
// connect-back, expands imploded ones and splits them into messages. Everything is
// non-blocking, so one thread can drive hundreds of clients through pump().
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/Socket.h"

struct ScriptedMsg {
    int type = 0;                      // the type byte, 0..255
    std::vector<unsigned char> bytes;  // the whole message, type byte first
};

class ScriptedClient {
public:
    struct Options {
        std::string address = "127.0.0.2";  // our own address; the server keys us by it
        std::string serverAddress = "127.0.0.1";
        int serverPort = 3010;
        int connectBackPort = 3011;
        bool answerHeartbeats = false;
        int receiveBuffer = 0;       // SO_RCVBUF of the connect-back side; 0 leaves the default
        bool keepListening = false;  // keep the listener after the connect-back was accepted
    };

    explicit ScriptedClient(Options options);
    ~ScriptedClient();
    ScriptedClient(const ScriptedClient&) = delete;
    ScriptedClient& operator=(const ScriptedClient&) = delete;

    const Options& options() const { return options_; }
    uint32_t clientId() const;  // the id the server gives us: our address as an integer

    // Listening for the connect-back, then the line to the server (bound to our address).
    bool listen();
    bool connect(int timeoutMs = 2000);
    // Listen, connect, connect frame; false with a reason in lastError().
    bool open(int timeoutMs = 2000);
    // Waits for the server to connect back to us.
    bool acceptConnectBack(int timeoutMs);
    bool connectedBack() const { return back_.valid(); }

    // The header-only frame with the connect flag.
    bool sendConnectFrame();
    // One packet: the big-endian length, then the bytes.
    bool sendPacket(const void* bytes, int length);
    // One raw frame (20-byte header) carrying the payload (one or more messages).
    bool sendFrame(const std::vector<unsigned char>& payload);
    // Bytes exactly as given, no prefix (for framing tests).
    bool sendRaw(const void* bytes, size_t length);
    // One message of just its type byte.
    bool sendType(int type) { return sendFrame({static_cast<unsigned char>(type)}); }
    void closeLine() { line_.close(); }
    void closeConnectBack() { back_.close(); }

    // Reads whatever the connect-back holds now, splits it into messages, answers heartbeats
    // when asked to. False once the connect-back is closed or broken.
    bool pump();
    // Waits up to timeoutMs for the next message; false on time-out or a closed connect-back.
    bool next(ScriptedMsg& out, int timeoutMs);
    // Waits for a message of the given type; the ones before it stay in the inbox.
    bool waitFor(int type, ScriptedMsg& out, int timeoutMs);
    std::deque<ScriptedMsg>& inbox() { return inbox_; }
    // Messages of the given type received so far and still in the inbox.
    int countInInbox(int type) const;

    // Whether the server has closed our line (waits up to timeoutMs).
    bool lineClosedByServer(int timeoutMs);
    // Whether the server has closed the connect-back (waits up to timeoutMs).
    bool connectBackClosed(int timeoutMs);

    // Teaches the splitter a server-to-client layout (i int, b byte, s string, I int array).
    static void setLayout(int type, const std::string& fields);

    int connectBackFd() const { return back_.fd(); }
    int listenFd() const { return listener_.fd(); }
    int heartbeatsSeen() const { return heartbeatsSeen_; }
    int heartbeatsAnswered() const { return heartbeatsAnswered_; }
    int framesReceived() const { return framesReceived_; }
    int implodedFramesReceived() const { return implodedFrames_; }
    const std::string& lastError() const { return lastError_; }

private:
    bool splitFrame(const unsigned char* frame, size_t length);
    bool splitPayload(const unsigned char* payload, size_t length);
    bool fail(const std::string& why);

    Options options_;
    net::Listener listener_;
    net::TcpSocket line_;
    net::TcpSocket back_;
    std::vector<unsigned char> incoming_;
    std::deque<ScriptedMsg> inbox_;
    bool backClosed_ = false;
    int heartbeatsSeen_ = 0;
    int heartbeatsAnswered_ = 0;
    int framesReceived_ = 0;
    int implodedFrames_ = 0;
    std::string lastError_;
};

// Ports for one test process, so that test programs running side by side do not collide:
// a base derived from the process id, and the port pair (listen, connect-back) at an offset.
int testPortBase();

// The i-th distinct test client address: 127.0.0.2, 127.0.0.3, ... 127.0.1.1, ...
std::string testClientAddress(int index);

// Little helpers to build message payloads.
void pushTestInt(std::vector<unsigned char>& out, int value);
void pushTestString(std::vector<unsigned char>& out, const std::string& text);
int readTestInt(const std::vector<unsigned char>& bytes, size_t offset);

// Many scripted clients driven by one thread: opening, accepting the connect-backs and reading
// everything that arrives with one poll over all of them.
class ScriptedCrowd {
public:
    // Clients on testClientAddress(first..first+count-1); false when one could not listen or
    // connect.
    bool open(int count, const ScriptedClient::Options& base, int first = 0);
    // Accepts waiting connect-backs and reads what arrived, waiting at most timeoutMs.
    void pump(int timeoutMs);
    // Pumps until every client has a message of this type (taken out of its inbox) or timeoutMs
    // pass; the number of clients that got one. arrivedMs receives, per client, the time from
    // its open to that message (-1 when none came).
    int waitAll(int type, int timeoutMs, std::vector<double>* arrivedMs = nullptr);
    size_t size() const { return clients_.size(); }
    ScriptedClient& operator[](size_t i) { return *clients_[i]; }
    void clear() { clients_.clear(); }

private:
    std::vector<std::unique_ptr<ScriptedClient>> clients_;
    std::vector<uint64_t> openedAtUs_;
};
