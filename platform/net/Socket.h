// The socket kit: a thin layer over POSIX TCP. Stands in for the original's socket library
// (sockets, portals, internet addresses, readiness selection). Every operation returns its
// result and leaves the system's error text in an out-parameter instead of raising. Sockets
// are IPv4 only; readiness uses poll for a few descriptors and epoll (Poller) for many, so
// descriptors above 1023 work. Sends never raise
// SIGPIPE. There are no blocking reads or writes here apart from what the caller asks for.
#pragma once

#include <poll.h>

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// An IPv4 address with the four bytes in the order they are written ("a.b.c.d").
struct Ipv4 {
    uint8_t bytes[4] = {0, 0, 0, 0};

    // a + b*256 + c*65536 + d*16777216: how the server keys its clients.
    uint32_t asClientId() const;
    std::string text() const;
    static bool parse(const std::string& text, Ipv4& out);
};

// Result of a non-blocking transfer.
enum class IoStatus { Done, WouldBlock, Closed, Failed };

// Owns one descriptor; closes it when it goes.
class TcpSocket {
public:
    TcpSocket() = default;
    explicit TcpSocket(int fd) : fd_(fd) {}
    ~TcpSocket() { close(); }
    TcpSocket(TcpSocket&& other) noexcept : fd_(other.release()) {}
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // A fresh IPv4 stream socket; false with the error text when the system refuses.
    bool create(std::string& error);
    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    int release();
    void close();
    // Both directions down, then closed; false with the error text when the shutdown failed
    // (a socket that never connected is simply closed).
    bool shutdownAndClose(std::string& error);

    bool setNonBlocking(bool on, std::string& error);
    bool setKeepAlive(bool on, std::string& error);
    bool setNoDelay(bool on, std::string& error);
    bool setSendBuffer(int bytes, std::string& error);
    bool setReceiveBuffer(int bytes, std::string& error);
    bool setReuseAddress(bool on, std::string& error);
    bool bind(const Ipv4& address, int port, std::string& error);

    // Starts a connect on a non-blocking socket: Done when it connected at once, WouldBlock
    // while it is pending, Failed with the error text otherwise.
    IoStatus startConnect(const Ipv4& address, int port, std::string& error);
    // Whether a pending connect has completed: Done, WouldBlock (still pending) or Failed.
    IoStatus connectResult(std::string& error);
    bool peerAddress(Ipv4& address, int& port, std::string& error) const;
    // The address and port this end is bound to (after a connect: the interface it goes out on).
    bool localAddress(Ipv4& address, int& port, std::string& error) const;

    // Non-blocking send and receive; `done` receives the bytes moved (0 unless Done).
    IoStatus sendSome(const void* bytes, size_t length, size_t& done, std::string& error);
    IoStatus receiveSome(void* buffer, size_t room, size_t& done, std::string& error);

private:
    int fd_ = -1;
};

// A listening socket. Accepted lines come back non-blocking.
class Listener {
public:
    bool listen(const Ipv4& address, int port, int backlog, std::string& error);
    // One pending connection: Done with the line and its peer, WouldBlock when none waits.
    // Failed with the error text otherwise; lastErrno() then tells which (EMFILE, ENFILE ...).
    IoStatus accept(TcpSocket& line, Ipv4& peer, std::string& error);
    int lastErrno() const { return lastErrno_; }
    int fd() const { return socket_.fd(); }
    bool valid() const { return socket_.valid(); }
    void close() { socket_.close(); }
    // The port actually bound (useful after listening on port 0).
    int boundPort() const;

private:
    TcpSocket socket_;
    int lastErrno_ = 0;
};

// A descriptor another thread can make readable, so that a poll wakes up.
class WakeFd {
public:
    WakeFd();
    ~WakeFd();
    WakeFd(const WakeFd&) = delete;
    WakeFd& operator=(const WakeFd&) = delete;
    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void signal();
    void drain();

private:
    int fd_ = -1;
};

// Readiness of many descriptors at a cost in proportion to those that are ready: each watched
// descriptor carries a key of the caller's choosing that comes back with its events.
// Level-triggered: a descriptor stays reported while it is ready. Safe to change from one
// thread while another waits.
class Poller {
public:
    static constexpr uint32_t READABLE = 1;
    static constexpr uint32_t WRITABLE = 2;

    struct Event {
        uint64_t key = 0;
        bool readable = false;  // also set on hang-up and error, so that a read finds out
        bool writable = false;
    };

    Poller();
    ~Poller();
    Poller(const Poller&) = delete;
    Poller& operator=(const Poller&) = delete;
    bool valid() const { return fd_ >= 0; }

    // Watches fd for the given READABLE / WRITABLE mask (0: errors and hang-ups only).
    bool add(int fd, uint32_t events, uint64_t key, std::string& error);
    bool modify(int fd, uint32_t events, uint64_t key, std::string& error);
    // Stops watching fd; nothing when it is not watched.
    void remove(int fd);
    // Waits up to timeoutMs (-1: no time-out) for at most maxEvents events, which replace the
    // contents of out. Returns their number, 0 on time-out or EINTR, -1 with the error text.
    int wait(std::vector<Event>& out, int maxEvents, int timeoutMs, std::string& error);

private:
    int fd_ = -1;
};

// Waits until an entry is ready or timeoutMs pass (-1: no time-out). Returns the number of
// ready entries, 0 on time-out, -1 with the error text on failure (EINTR counts as 0).
int pollWait(std::vector<pollfd>& fds, int timeoutMs, std::string& error);

std::string errorText(int err);

}  // namespace net
