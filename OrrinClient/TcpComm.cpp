#include "OrrinClient/TcpComm.h"

#include <poll.h>

#include "OrrinClient/ClientGlobals.h"
#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"

bool TcpComm::connect(const std::string& address, int port, int timeoutMs) {
    std::string error;
    net::Ipv4 ip;
    if (!net::Ipv4::parse(address, ip)) {
        diagOut("Error: the server address %s is not a dotted IPv4 address\n", address.c_str());
        return false;
    }
    if (!socket_.create(error) || !socket_.setNonBlocking(true, error)) {
        diagOut("Error: no socket for the server: %s\n", error.c_str());
        socket_.close();
        return false;
    }
    net::IoStatus st = socket_.startConnect(ip, port, error);
    uint32_t start = tickCount();
    while (st == net::IoStatus::WouldBlock) {
        int left = timeoutMs - tickDiff(tickCount(), start);
        if (left <= 0) break;
        pollfd p{socket_.fd(), POLLOUT, 0};
        ::poll(&p, 1, left);
        st = socket_.connectResult(error);
    }
    if (st != net::IoStatus::Done) {
        diagOut("Error: cannot connect to %s:%d: %s\n", address.c_str(), port,
                error.empty() ? "no answer" : error.c_str());
        socket_.close();
        return false;
    }
    socket_.setNoDelay(true, error);
    return true;
}

bool TcpComm::sendAll(const unsigned char* bytes, size_t length) {
    uint32_t start = tickCount();
    while (length > 0) {
        size_t done = 0;
        std::string error;
        net::IoStatus st = socket_.sendSome(bytes, length, done, error);
        if (st == net::IoStatus::Done) {
            bytes += done, length -= done;
            continue;
        }
        int left = 1000 - tickDiff(tickCount(), start);
        if (st != net::IoStatus::WouldBlock || left <= 0) {
            diagOut("Error: sending to the server failed: %s\n", error.empty() ? "timed out" : error.c_str());
            socket_.close();
            return false;
        }
        pollfd p{socket_.fd(), POLLOUT, 0};
        ::poll(&p, 1, left);
    }
    return true;
}

int TcpComm::send(const unsigned char* frame, int length, int) {
    if (!socket_.valid() || length <= 0 || length > MAX_FRAME) return -1;
    unsigned char prefixed[4 + MAX_FRAME];
    prefixed[0] = static_cast<unsigned char>(length >> 24);
    prefixed[1] = static_cast<unsigned char>(length >> 16);
    prefixed[2] = static_cast<unsigned char>(length >> 8);
    prefixed[3] = static_cast<unsigned char>(length);
    std::copy(frame, frame + length, prefixed + 4);
    return sendAll(prefixed, static_cast<size_t>(length) + 4) ? 0 : -1;
}

void TcpComm::shutdown() {
    std::string error;
    if (socket_.valid()) socket_.shutdownAndClose(error);
}

void connectToServer(const std::string& address, int port, bool singlePlayer) {
    ClientGlobals& g = clientGlobals();
    g.singlePlayer = singlePlayer ? 1 : 0;
    g.serverAddress = address;
    g.serverPort = port;
    if (singlePlayer) {
        diagOut("Single player has no server yet; the client runs without one\n");
        return;
    }
    auto tcp = std::make_unique<TcpComm>();
    tcp->connect(address, port, 8000);
    g.comm = std::move(tcp);
}
