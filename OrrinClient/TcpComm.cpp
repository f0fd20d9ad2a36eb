/*
 * Connects to the game server without blocking, sends length-prefixed frames and holds received
 * packets until receive() takes them. connectWithRetry repeats connectStep until it succeeds; only
 * then does start() have the server address and local address it passes to the reader.
 * pushReceived and receive share the two holder lists under lock_, but the socket and the
 * connection flags have no lock, so connecting and sending must stay on one thread. Nothing here
 * reads from socket_: packets come in through pushReceived. connectToServer chooses between this
 * transport and the pipe.
 */
#include "OrrinClient/TcpComm.h"

#include <netdb.h>
#include <poll.h>

#include <cstring>

#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/PipeComm.h"
#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"
#include "platform/ui/OperatorUi.h"
#include "qel/foundation/TimeReq.h"

// A literal address needs no lookup. A name goes through getaddrinfo, which can block the caller,
// and the first IPv4 result is taken.
bool resolveHost(const std::string& host, net::Ipv4& out, std::string& error) {
    if (net::Ipv4::parse(host, out)) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || !found) {
        error = rc ? gai_strerror(rc) : "no address";
        return false;
    }
    const auto* sa = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    std::memcpy(out.bytes, &sa->sin_addr.s_addr, 4);
    ::freeaddrinfo(found);
    return true;
}

QEL_SOCK_ClientComm::QEL_SOCK_ClientComm() = default;

// The reader was given a pointer to this object, so it is stopped before the queue, the lock and
// the socket go.
QEL_SOCK_ClientComm::~QEL_SOCK_ClientComm() {
    reader_.stop();
    std::string error;
    if (socket_.valid() && !socket_.shutdownAndClose(error)) diagOut("Close Error[%s]\n", error.c_str());
}

void QEL_SOCK_ClientComm::connectError(const std::string& error) {
    // A server that is not up yet fails every step: the same text at most once a second.
    const int64_t now = transportMs();
    // With the same failure every 10 ms, the text is logged at 0 ms and next at 1000 ms; a
    // different text is logged at once.
    if (error == lastConnectError_ && now - lastConnectErrorMs_ < 1000) return;
    lastConnectError_ = error;
    lastConnectErrorMs_ = now;
    diagOut("Connect to Server Error[%s]\n", error.c_str());
}

// started_ tells the two kinds of step apart: false resolves the host and begins an attempt on a
// new socket, true only asks how the running attempt is doing. host and port therefore matter only
// on a step that begins an attempt.
int QEL_SOCK_ClientComm::connectStep(const std::string& host, int port) {
    if (connected_) return -1;
    std::string error;
    net::IoStatus st;
    if (!started_) {
        socket_.close();
        if (!resolveHost(host, serverAddress_, error)) {
            connectError(error);
            return -1;
        }
        if (!socket_.create(error) || !socket_.setNonBlocking(true, error)) {
            connectError(error);
            socket_.close();
            return -1;
        }
        // Failing to set no-delay does not stop the connect, so its text is kept apart from the
        // error that connectError may report.
        std::string optError;
        if (!socket_.setNoDelay(true, optError)) diagOut("Set Opt Error[%s]\n", optError.c_str());
        st = socket_.startConnect(serverAddress_, port, error);
        // Done and WouldBlock both count as started; after WouldBlock the next step goes to
        // connectResult instead of opening another socket.
        started_ = st != net::IoStatus::Failed;
    } else {
        st = socket_.connectResult(error);
    }
    if (st == net::IoStatus::Done) {
        connected_ = true;
        return 0;
    }
    if (st != net::IoStatus::WouldBlock) {
        // A refused or failed attempt leaves a socket that can never connect: start afresh.
        connectError(error);
        socket_.close();
        started_ = false;
    }
    return -1;
}

void QEL_SOCK_ClientComm::waitForStep(int ms) {
    if (started_ && socket_.valid()) {
        pollfd p{socket_.fd(), POLLOUT, 0};
        // A completed attempt (or a failed one) makes the socket writable at once.
        ::poll(&p, 1, ms);
        if (p.revents) return;
    } else {
        sleepMs(static_cast<uint32_t>(ms));
    }
}

bool QEL_SOCK_ClientComm::start(int listenPort, bool anyPeer) {
    reader_.setTransport(this);
    net::Ipv4 local;
    int localPort = 0;
    std::string error;
    // The local address exists only once connected. If it can't be read, local is reset, since the
    // failed call may have left something in it.
    if (!anyPeer && connected_ && !socket_.localAddress(local, localPort, error)) {
        diagOut("Client Address Error[%s]\n", error.c_str());
        local = net::Ipv4{};
    }
    return reader_.start(listenPort, serverAddress_, anyPeer, anyPeer ? net::Ipv4{} : local);
}

// Sends the whole buffer or fails. A partial write moves bytes and length forward, and the loop
// goes on with the rest.
bool QEL_SOCK_ClientComm::sendAll(const unsigned char* bytes, size_t length, std::string& error) {
    const int64_t begin = transportMs();
    while (length > 0) {
        size_t done = 0;
        net::IoStatus st = socket_.sendSome(bytes, length, done, error);
        if (st == net::IoStatus::Done) {
            bytes += done, length -= done;
            continue;
        }
        // The limit runs from the start of the call, not from the last progress: if 300 ms have
        // passed, poll waits at most 700 ms more.
        int left = SEND_TIMEOUT_MS - static_cast<int>(transportMs() - begin);
        if (st != net::IoStatus::WouldBlock || left <= 0) {
            if (error.empty()) error = st == net::IoStatus::WouldBlock ? "timed out" : "connection closed";
            return false;
        }
        pollfd p{socket_.fd(), POLLOUT, 0};
        ::poll(&p, 1, left);
    }
    return true;
}

// Returns 0 on every path, so the result does not tell whether the frame went out. Only target 0
// is sent.
int QEL_SOCK_ClientComm::send(const unsigned char* frame, int length, int target) {
    if (target != 0) return 0;
    // This bound also keeps the copy below inside the stack buffer.
    if (length < 0 || length > MAX_FRAME) {
        diagOut("Bad Send on Client Send\n");
        return 0;
    }
    if (length == 0) {
        diagOut("Client SockComm Got Bad Messages Size %d\n", length);
        return 0;
    }
    if (!socket_.valid() || !connected_) return 0;
    unsigned char prefixed[4 + MAX_FRAME];
    // Highest byte first: a length of 300 goes out as 0, 0, 1, 44.
    prefixed[0] = static_cast<unsigned char>(length >> 24);
    prefixed[1] = static_cast<unsigned char>(length >> 16);
    prefixed[2] = static_cast<unsigned char>(length >> 8);
    prefixed[3] = static_cast<unsigned char>(length);
    std::memcpy(prefixed + 4, frame, static_cast<size_t>(length));
    std::string error;
    // Part of the frame may already be out, and another frame after it would put the length
    // prefixes out of step, so the connection can't be used again.
    if (!sendAll(prefixed, static_cast<size_t>(length) + 4, error)) {
        // A connection that takes nothing for the whole time-out is treated as broken: its
        // silence then ends the game through the dead-connection count.
        diagOut("Send TCP to Server Error[%s]\n", error.c_str());
        socket_.close();
        connected_ = false;
    }
    return 0;
}

int QEL_SOCK_ClientComm::receive(unsigned char* buffer, int max) {
    std::lock_guard<std::mutex> guard(lock_);
    if (received_.empty()) return 0;
    std::unique_ptr<Holder> h = std::move(received_.front());
    received_.pop_front();
    // A packet longer than max is cut, and its remainder is lost because the holder is recycled. A
    // negative max copies nothing but still uses up the packet.
    int n = std::min(h->length, std::max(max, 0));
    std::memcpy(buffer, h->data, static_cast<size_t>(n));
    spare_.push_back(std::move(h));
    return n;
}

void QEL_SOCK_ClientComm::pushReceived(const unsigned char* data, int length) {
    if (length <= 0 || length > MAX_FRAME) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::unique_ptr<Holder> h;
        // A new holder is made only when no spare is left, so the number of holders settles at the
        // longest queue reached.
        if (!spare_.empty()) {
            h = std::move(spare_.back());
            spare_.pop_back();
        } else {
            h = std::make_unique<Holder>();
        }
        std::memcpy(h->data, data, static_cast<size_t>(length));
        h->length = length;
        received_.push_back(std::move(h));
    }
    // Signalled after the lock is released, so the woken thread can enter receive() without
    // waiting for this one.
    QEL_TimeReq::signalWake();
}

void QEL_SOCK_ClientComm::shutdown() {
    reader_.stop();
}

int QEL_SOCK_ClientComm::queuedPackets() {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(received_.size());
}

// The time limit is checked after a step, so at least one attempt is made even with a timeout of
// 0.
int connectWithRetry(QEL_SOCK_ClientComm& comm, const std::string& host, int port, int timeoutMs) {
    int64_t roundStart = transportMs();
    while (comm.connectStep(host, port) != 0) {
        if (static_cast<int>(transportMs() - roundStart) >= timeoutMs) {
            std::string text =
                "The Inital Connect to Server " + host + " has Time'ed out.\nWould you like to retry?";
            if (operatorUi().messageBox(text, "Server Connection Error", BoxButtons::YesNo,
                                        BoxIcon::Question) == BoxAnswer::No)
                return -1;
            // Only the clock restarts; an attempt still under way is kept and polled again.
            roundStart = transportMs();
            continue;
        }
        comm.waitForStep(10);
    }
    return 0;
}

int connectToServer(const std::string& address, int port, bool singlePlayer) {
    ClientGlobals& g = clientGlobals();
    g.singlePlayer = singlePlayer ? 1 : 0;
    g.serverAddress = address;
    g.serverPort = port;
    if (singlePlayer) {
        auto pipe = std::make_unique<QEL_DLL_ClientComm>();
        if (!pipe->open(g.serverProgram, g.worldFolder)) return -1;
        g.comm = std::move(pipe);
        return 0;
    }
    // The transport is built locally and stored in g.comm only after connecting, so giving up
    // leaves g.comm as it was.
    auto tcp = std::make_unique<QEL_SOCK_ClientComm>();
    if (connectWithRetry(*tcp, address, port) != 0) return -1;
    tcp->start(g.listenPort, g.acceptAnyPeer != 0);
    g.comm = std::move(tcp);
    return 0;
}
