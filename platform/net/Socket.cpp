/*
 * Wraps IPv4 stream sockets, an event descriptor for wake-ups, and epoll and poll. System errors
 * come back as text in an error argument, while transfers and connects give an IoStatus that keeps
 * "try again later" apart from closed and failed. A client socket is created, given its options,
 * started with startConnect and then checked with connectResult; a listener hands accepted
 * descriptors to TcpSocket objects. Poller tells the caller which keys are ready, and the caller
 * then does the reading or writing.
 */
#include "platform/net/Socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace net {

namespace {

// The address bytes are already in network order and are copied as they stand; the port is in host
// order and needs htons.
sockaddr_in toSockaddr(const Ipv4& address, int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    std::memcpy(&sa.sin_addr.s_addr, address.bytes, 4);
    return sa;
}

bool setIntOption(int fd, int level, int name, int value, std::string& error) {
    if (setsockopt(fd, level, name, &value, sizeof value) == 0) return true;
    error = errorText(errno);
    return false;
}

}  // namespace

uint32_t Ipv4::asClientId() const {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

std::string Ipv4::text() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    return buf;
}

// Accepts the dotted form of four decimal numbers, not host names. On failure out keeps its old
// value.
bool Ipv4::parse(const std::string& text, Ipv4& out) {
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
    std::memcpy(out.bytes, &a.s_addr, 4);
    return true;
}

std::string errorText(int err) {
    return std::strerror(err);
}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    // Without this test a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

// Closes any descriptor already held, so options set on the earlier socket are gone and must be
// set again.
bool TcpSocket::create(std::string& error) {
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        error = errorText(errno);
        return false;
    }
    return true;
}

// Gives up ownership without closing: the caller must close the returned descriptor, which is -1
// when none was held.
int TcpSocket::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void TcpSocket::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// The descriptor is closed even when shutdown fails, and the result tells how the shutdown went.
// ENOTCONN counts as success, because a socket that never connected or has already lost its peer
// has nothing to shut down.
bool TcpSocket::shutdownAndClose(std::string& error) {
    if (fd_ < 0) return true;
    bool ok = true;
    if (::shutdown(fd_, SHUT_RDWR) != 0 && errno != ENOTCONN) {
        error = errorText(errno);
        ok = false;
    }
    close();
    return ok;
}

bool TcpSocket::setNonBlocking(bool on, std::string& error) {
    // Reads the current flags first, since F_SETFL replaces the whole set and would drop the
    // others.
    int flags = fcntl(fd_, F_GETFL, 0);
    if (flags < 0 || fcntl(fd_, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) < 0) {
        error = errorText(errno);
        return false;
    }
    return true;
}

bool TcpSocket::setKeepAlive(bool on, std::string& error) {
    return setIntOption(fd_, SOL_SOCKET, SO_KEEPALIVE, on ? 1 : 0, error);
}

bool TcpSocket::setNoDelay(bool on, std::string& error) {
    return setIntOption(fd_, IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0, error);
}

bool TcpSocket::setSendBuffer(int bytes, std::string& error) {
    return setIntOption(fd_, SOL_SOCKET, SO_SNDBUF, bytes, error);
}

bool TcpSocket::setReceiveBuffer(int bytes, std::string& error) {
    return setIntOption(fd_, SOL_SOCKET, SO_RCVBUF, bytes, error);
}

bool TcpSocket::setReuseAddress(bool on, std::string& error) {
    return setIntOption(fd_, SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0, error);
}

bool TcpSocket::bind(const Ipv4& address, int port, std::string& error) {
    sockaddr_in sa = toSockaddr(address, port);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        error = errorText(errno);
        return false;
    }
    return true;
}

// WouldBlock means the connect is under way: wait until the socket is writable, then ask
// connectResult for the outcome.
IoStatus TcpSocket::startConnect(const Ipv4& address, int port, std::string& error) {
    sockaddr_in sa = toSockaddr(address, port);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return IoStatus::Done;
    if (errno == EINPROGRESS || errno == EAGAIN || errno == EALREADY || errno == EINTR)
        return IoStatus::WouldBlock;
    error = errorText(errno);
    return IoStatus::Failed;
}

IoStatus TcpSocket::connectResult(std::string& error) {
    // A zero timeout makes this a look at the present state, not a wait; n is 0 while the connect
    // is still pending.
    pollfd p{fd_, POLLOUT, 0};
    int n = ::poll(&p, 1, 0);
    if (n < 0) {
        error = errorText(errno);
        return IoStatus::Failed;
    }
    // Reading SO_ERROR also clears it, so a refused connect is reported here once. It is checked
    // before n so that a stored error wins over "in progress".
    int soError = 0;
    socklen_t len = sizeof soError;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) {
        error = errorText(errno);
        return IoStatus::Failed;
    }
    if (soError != 0) {
        error = errorText(soError);
        return IoStatus::Failed;
    }
    if (n == 0) {
        error = errorText(EINPROGRESS);
        return IoStatus::WouldBlock;
    }
    // Having a peer address is the final proof of a connection; a socket that was never connected
    // fails here with ENOTCONN.
    sockaddr_in sa{};
    socklen_t salen = sizeof sa;
    if (getpeername(fd_, reinterpret_cast<sockaddr*>(&sa), &salen) != 0) {
        error = errorText(errno);
        return IoStatus::Failed;
    }
    return IoStatus::Done;
}

bool TcpSocket::peerAddress(Ipv4& address, int& port, std::string& error) const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getpeername(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        error = errorText(errno);
        return false;
    }
    std::memcpy(address.bytes, &sa.sin_addr.s_addr, 4);
    port = ntohs(sa.sin_port);
    return true;
}

bool TcpSocket::localAddress(Ipv4& address, int& port, std::string& error) const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        error = errorText(errno);
        return false;
    }
    std::memcpy(address.bytes, &sa.sin_addr.s_addr, 4);
    port = ntohs(sa.sin_port);
    return true;
}

// Done may cover part of the data: if the kernel takes 600 of 1000 bytes, done is 600 and the
// caller must offer the other 400 again. MSG_DONTWAIT keeps the call from blocking even on a
// blocking socket, and MSG_NOSIGNAL turns the SIGPIPE of a broken connection into an EPIPE error.
IoStatus TcpSocket::sendSome(const void* bytes, size_t length, size_t& done, std::string& error) {
    done = 0;
    for (;;) {
        ssize_t n = ::send(fd_, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            done = static_cast<size_t>(n);
            return IoStatus::Done;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return IoStatus::WouldBlock;
        error = errorText(errno);
        return (errno == EPIPE || errno == ECONNRESET) ? IoStatus::Closed : IoStatus::Failed;
    }
}

// room must be above zero, because recv also returns 0 for an empty buffer and that would be taken
// for the peer's orderly close. Done means at least one byte arrived, not that a whole message
// did.
IoStatus TcpSocket::receiveSome(void* buffer, size_t room, size_t& done, std::string& error) {
    done = 0;
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, room, MSG_DONTWAIT);
        if (n > 0) {
            done = static_cast<size_t>(n);
            return IoStatus::Done;
        }
        if (n == 0) {
            error = "connection closed by peer";
            return IoStatus::Closed;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return IoStatus::WouldBlock;
        error = errorText(errno);
        return errno == ECONNRESET ? IoStatus::Closed : IoStatus::Failed;
    }
}

bool Listener::listen(const Ipv4& address, int port, int backlog, std::string& error) {
    // Set up in a local socket and moved into socket_ at the end, so a failed step leaves the
    // present listener in place. SO_REUSEADDR has to be set before bind to have an effect on it.
    TcpSocket s;
    if (!s.create(error) || !s.setReuseAddress(true, error) || !s.bind(address, port, error) ||
        !s.setNonBlocking(true, error))
        return false;
    if (::listen(s.fd(), backlog) != 0) {
        error = errorText(errno);
        return false;
    }
    socket_ = std::move(s);
    return true;
}

IoStatus Listener::accept(TcpSocket& line, Ipv4& peer, std::string& error) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    for (;;) {
        int fd =
            ::accept4(socket_.fd(), reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            // The assignment closes whatever descriptor line held before. The new one is already
            // non-blocking and close-on-exec through the accept4 flags, as these are not inherited
            // from the listener on Linux.
            line = TcpSocket(fd);
            std::memcpy(peer.bytes, &sa.sin_addr.s_addr, 4);
            return IoStatus::Done;
        }
        if (errno == EINTR) continue;
        // A connection that went before it was taken is not an error of the listener.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED) return IoStatus::WouldBlock;
        lastErrno_ = errno;
        error = errorText(errno);
        return IoStatus::Failed;
    }
}

// Asks the kernel for the port, so it gives the real number after a bind to port 0; -1 means the
// query failed.
int Listener::boundPort() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getsockname(socket_.fd(), reinterpret_cast<sockaddr*>(&sa), &len) != 0) return -1;
    return ntohs(sa.sin_port);
}

WakeFd::WakeFd() {
    fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

WakeFd::~WakeFd() {
    if (fd_ >= 0) ::close(fd_);
}

// Adds 1 to the eventfd counter. Signals sent before a drain merge: three of them leave the
// counter at 3, and a single read takes it back to 0.
void WakeFd::signal() {
    uint64_t one = 1;
    // A full counter still leaves the descriptor readable, which is all a waker needs.
    ssize_t n = ::write(fd_, &one, sizeof one);
    (void)n;
}

// Must be called after a wake-up, or the descriptor stays readable and the next wait returns at
// once. With no signal pending the non-blocking read simply fails.
void WakeFd::drain() {
    uint64_t value;
    ssize_t n = ::read(fd_, &value, sizeof value);
    (void)n;
}

namespace {
uint32_t epollMask(uint32_t events) {
    uint32_t m = 0;
    // EPOLLRDHUP reports a peer that has closed its sending side. EPOLLHUP and EPOLLERR need no
    // bit here, since epoll reports them unasked.
    if (events & Poller::READABLE) m |= EPOLLIN | EPOLLRDHUP;
    if (events & Poller::WRITABLE) m |= EPOLLOUT;
    return m;
}

bool epollControl(int epollFd, int op, int fd, uint32_t events, uint64_t key, std::string& error) {
    epoll_event ev{};
    ev.events = epollMask(events);
    // The key comes back unchanged with each event and is the sole link to the caller's object, as
    // the descriptor isn't returned.
    ev.data.u64 = key;
    if (epoll_ctl(epollFd, op, fd, &ev) == 0) return true;
    error = errorText(errno);
    return false;
}
}  // namespace

Poller::Poller() {
    fd_ = epoll_create1(EPOLL_CLOEXEC);
}

Poller::~Poller() {
    if (fd_ >= 0) ::close(fd_);
}

bool Poller::add(int fd, uint32_t events, uint64_t key, std::string& error) {
    return epollControl(fd_, EPOLL_CTL_ADD, fd, events, key, error);
}

// Replaces both the event set and the key, so pass everything still wanted, not just the change.
bool Poller::modify(int fd, uint32_t events, uint64_t key, std::string& error) {
    return epollControl(fd_, EPOLL_CTL_MOD, fd, events, key, error);
}

void Poller::remove(int fd) {
    epoll_event ev{};
    epoll_ctl(fd_, EPOLL_CTL_DEL, fd, &ev);
}

int Poller::wait(std::vector<Event>& out, int maxEvents, int timeoutMs, std::string& error) {
    out.clear();
    // epoll_wait rejects a count below 1, and the upper cap matches the stack array. Descriptors
    // beyond the cap stay ready for a later call.
    if (maxEvents < 1) maxEvents = 1;
    epoll_event stack[256];
    if (maxEvents > 256) maxEvents = 256;
    int n = epoll_wait(fd_, stack, maxEvents, timeoutMs);
    if (n < 0) {
        if (errno == EINTR) return 0;
        error = errorText(errno);
        return -1;
    }
    for (int i = 0; i < n; ++i) {
        Event e;
        e.key = stack[i].data.u64;
        // Hang-up and error set both flags, so a caller waiting in either direction goes on to its
        // read or write and learns the cause there.
        e.readable = (stack[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0;
        e.writable = (stack[i].events & (EPOLLOUT | EPOLLHUP | EPOLLERR)) != 0;
        out.push_back(e);
    }
    return n;
}

// Returns 0 for a timeout and for a wait cut short by a signal, so the caller must keep its own
// deadline if it needs the full time.
int pollWait(std::vector<pollfd>& fds, int timeoutMs, std::string& error) {
    int n = ::poll(fds.data(), fds.size(), timeoutMs);
    if (n < 0) {
        if (errno == EINTR) return 0;
        error = errorText(errno);
        return -1;
    }
    return n;
}

}  // namespace net
