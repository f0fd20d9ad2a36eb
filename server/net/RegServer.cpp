/*
 * Announces the server to an outside directory over TCP. Public calls become jobs in a queue, and
 * one thread, started with the first job, takes them in order, connects, adds the length prefix
 * and sends. mutex_ guards the queue, while fd_ belongs to that thread until stop() has joined it;
 * registered_ and connected_ are atomic so that other threads can look at them. A registration job
 * opens the connection when there is none, and counts and the going-down message are sent only
 * while registered. After endRegistration() a new registration has to come first.
 */
#include "server/net/RegServer.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/log/Diag.h"
#include "platform/net/Socket.h"
#include "server/world/GameServer.h"

namespace {

constexpr uint8_t MARK[3] = {0xFF, 0xFE, 0xFB};
constexpr uint8_t TYPE_REGISTER = 1;
constexpr uint8_t TYPE_GOING_DOWN = 2;
constexpr uint8_t TYPE_PLAYER_COUNT = 3;
// The limits follow from the length fields: one byte reaches 255, and two bytes that are added
// together reach 255 + 255 = 510.
constexpr size_t SHORT_TEXT_MAX = 255;
constexpr size_t LONG_TEXT_MAX = 510;
// Stands for a set password: a byte no text password contains.
constexpr uint8_t PASSWORD_PLACEHOLDER = 0;
// A failure of the fourth send in a row ends the registration.
constexpr int FAILED_SENDS_ALLOWED = 3;
constexpr int SEND_BUFFER_BYTES = 1024;

// Low byte first whatever the machine's own order: 3015 is 0x0BC7 and goes out as C7 0B 00 00.
void putLittle32(std::vector<uint8_t>& out, int value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> header(uint8_t type) {
    return {MARK[0], MARK[1], MARK[2], type};
}

std::string cut(const std::string& text, size_t max) {
    return text.size() > max ? text.substr(0, max) : text;
}

// A null text becomes an empty string, since constructing a std::string from null is undefined.
std::string textOf(const QEL_String& s) {
    return s.getText() ? std::string(s.getText()) : std::string();
}

// The steady clock keeps time-outs right when the system time is changed.
long elapsedMs(std::chrono::steady_clock::time_point since) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
            .count());
}

}  // namespace

RegistrationInfo registrationInfoOf(GameServer& server) {
    RegistrationInfo info;
    info.playerLimit = server.playerLimit.load();
    info.serverName = textOf(server.serverName);
    info.passwordSet = server.serverPassword.length() > 0;
    info.gmName = textOf(server.gmName);
    info.email = textOf(server.gmEmail);
    info.webPage = textOf(server.webPage);
    info.messageOfTheDay = textOf(server.messageOfTheDay);
    info.worldInfo = textOf(server.worldInfo);
    info.listenPort = server.listenPort;
    info.version = server.version;
    info.playerCount = server.playerCount.load();
    return info;
}

// All lengths come before all texts, and nothing separates the texts, so the loops must keep one
// order: name, password, gm, email, web, motd, world. The texts are cut first because a longer
// size would wrap in its length byte.
std::vector<uint8_t> buildRegistration(const RegistrationInfo& info) {
    const std::string name = cut(info.serverName, SHORT_TEXT_MAX);
    // Built by count, so that the zero byte is part of the string and its length is 1; a plain C
    // string would end there and have length 0.
    const std::string password =
        info.passwordSet ? std::string(1, static_cast<char>(PASSWORD_PLACEHOLDER)) : "";
    const std::string gm = cut(info.gmName, SHORT_TEXT_MAX);
    const std::string email = cut(info.email, SHORT_TEXT_MAX);
    const std::string web = cut(info.webPage, SHORT_TEXT_MAX);
    const std::string motd = cut(info.messageOfTheDay, LONG_TEXT_MAX);
    const std::string world = cut(info.worldInfo, LONG_TEXT_MAX);
    std::vector<uint8_t> out = header(TYPE_REGISTER);
    out.push_back(static_cast<uint8_t>(std::clamp(info.playerLimit, 0, 255)));
    for (const std::string* s : {&name, &password, &gm, &email, &web})
        out.push_back(static_cast<uint8_t>(s->size()));
    // The length is split into two bytes whose sum is the size: 301 gives 150 and 151, and the
    // longest, 510, gives 255 and 255. These are halves to add, not a high and a low byte.
    for (const std::string* s : {&motd, &world}) {
        out.push_back(static_cast<uint8_t>(s->size() / 2));
        out.push_back(static_cast<uint8_t>(s->size() - s->size() / 2));
    }
    putLittle32(out, info.listenPort);
    putLittle32(out, info.version);
    putLittle32(out, info.playerCount);
    for (const std::string* s : {&name, &password, &gm, &email, &web, &motd, &world})
        out.insert(out.end(), s->begin(), s->end());
    return out;
}

std::vector<uint8_t> buildPlayerCount(int count) {
    std::vector<uint8_t> out = header(TYPE_PLAYER_COUNT);
    putLittle32(out, count);
    return out;
}

std::vector<uint8_t> buildGoingDown() {
    return header(TYPE_GOING_DOWN);
}

RegServer::RegServer() = default;

RegServer::~RegServer() {
    stop();
}

// Splits at the last colon and checks everything before it stores anything, so a refused text
// leaves the old host and port in place. An empty port, trailing characters as in "3015x" and
// numbers outside 1 to 65535 are refused, as is a host that is empty or longer than 253
// characters.
bool RegServer::setDirectory(const std::string& hostAndPort) {
    std::string host = hostAndPort;
    int port = DIRECTORY_PORT;
    const size_t colon = hostAndPort.rfind(':');
    if (colon != std::string::npos) {
        host = hostAndPort.substr(0, colon);
        const std::string portText = hostAndPort.substr(colon + 1);
        char* end = nullptr;
        long p = std::strtol(portText.c_str(), &end, 10);
        if (portText.empty() || !end || *end || p < 1 || p > 65535) return false;
        port = static_cast<int>(p);
    }
    if (host.empty() || host.size() > 253) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    host_ = host;
    port_ = port;
    return true;
}

// Queues a job, or drops it once stop() has begun. A count replaces only a count at the very end
// of the queue, which keeps the order with other jobs: counts 5 and 6 in a row leave just 6, but
// with a registration between them both stay.
void RegServer::post(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        // A burst of counts needs only its last one.
        if (job.kind == Job::Count && !jobs_.empty() && jobs_.back().kind == Job::Count) {
            jobs_.back().count = job.count;
            return;
        }
        jobs_.push_back(std::move(job));
        // Started under the lock, so that two callers can not both start the thread.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void RegServer::registerServer(std::vector<uint8_t> registration, std::function<void(bool)> done) {
    Job job;
    job.kind = Job::Register;
    job.bytes = std::move(registration);
    job.done = std::move(done);
    post(std::move(job));
}

void RegServer::resetConnection() {
    Job job;
    job.kind = Job::Reset;
    post(std::move(job));
}

void RegServer::sendPlayerCount(int count) {
    // Spares the queue a useless job; runJob() asks again, since the registration may end while
    // the job waits.
    if (!registered_.load()) return;
    Job job;
    job.kind = Job::Count;
    job.count = count;
    post(std::move(job));
}

void RegServer::sendGoingDown(int timeoutMs) {
    if (!registered_.load()) return;
    // The lock is held from clearing the flag until the wait gives it up, so the directory thread
    // can not set goingDownDone_ before this call waits for it.
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopping_) return;
    goingDownDone_ = false;
    Job job;
    job.kind = Job::GoingDown;
    jobs_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    wake_.notify_one();
    if (!jobDone_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return goingDownDone_; }))
        diagOut("The server directory did not take the going-down message in time\n");
}

// The job being run is finished or given up first, then the thread ends. It must not be called
// from a done callback, which runs on the directory thread: a thread can not join itself.
void RegServer::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    // Only after the join, since until then the directory thread may be using fd_.
    closeSocket();
}

void RegServer::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run without the lock: callers can go on queueing during a slow connect or send, and
        // runJob() locks mutex_ itself, which would deadlock if it were held here.
        runJob(job);
    }
}

void RegServer::runJob(Job& job) {
    switch (job.kind) {
        case Job::Register: {
            if (!connected_.load()) {
                std::string host;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    host = host_;
                }
                if (connectRegServer(host, 0) == 0) {
                    connected_ = true;
                    registered_ = true;
                } else {
                    endRegistration();
                    notifyOperator("Can not connect to the Registration Server", "Connect Error");
                    if (job.done) job.done(false);
                    return;
                }
            }
            const int length = static_cast<int>(job.bytes.size());
            // sendRegistration() counts the 4-byte prefix too, so a message of 8 bytes is whole
            // when it returns 12.
            const bool whole = registered_.load() && sendRegistration(job.bytes.data(), length) == length + 4;
            if (job.done) job.done(whole);
            return;
        }
        case Job::Count:
            if (registered_.load()) {
                const std::vector<uint8_t> bytes = buildPlayerCount(job.count);
                sendRegistration(bytes.data(), static_cast<int>(bytes.size()));
            }
            return;
        case Job::GoingDown: {
            if (registered_.load()) {
                const std::vector<uint8_t> bytes = buildGoingDown();
                sendRegistration(bytes.data(), static_cast<int>(bytes.size()));
            }
            // The registration ends whether or not the message went out.
            endRegistration();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                goingDownDone_ = true;
            }
            jobDone_.notify_all();
            return;
        }
        case Job::Reset:
            connectRegServer("", 1);
            return;
    }
}

// The temporary TcpSocket takes the descriptor over and closes it when it goes out of scope.
// Without a descriptor nothing happens, so repeated calls do no harm.
void RegServer::closeSocket() {
    if (fd_ >= 0) {
        net::TcpSocket closing(fd_);
        fd_ = -1;
    }
}

void RegServer::endRegistration() {
    registered_ = false;
    connected_ = false;
    closeSocket();
}

int RegServer::connectRegServer(const std::string& host, int reset) {
    if (reset == 1) {
        endRegistration();
        return -99;
    }
    if (connected_.load()) return -1;
    // Drops a descriptor that is left over before fd_ gets a new one.
    closeSocket();
    std::string error;
    net::TcpSocket socket;
    // Each failure logs its reason and gives -1; the local socket still owns the descriptor then
    // and closes it on return.
    auto fail = [&](const std::string& why) {
        diagOut("Connect to Reg Server [%s] Error[%s]\n", host.c_str(), why.c_str());
        return -1;
    };
    if (!socket.create(error)) return fail(error);
    // The socket options are only a help: when one can not be set, that is logged and the connect
    // goes on.
    if (!socket.setKeepAlive(true, error) || !socket.setNoDelay(true, error))
        diagOut("Set Reg Opt Error[%s]\n", error.c_str());
    if (!socket.setSendBuffer(SEND_BUFFER_BYTES, error))
        diagOut("Set Reg BUF Opt Error[%s]\n", error.c_str());
    // This one is needed, because the time-out and the check for stop() both depend on
    // startConnect() returning at once.
    if (!socket.setNonBlocking(true, error)) return fail(error);

    addrinfo hints{};
    // IPv4 only, which the cast to sockaddr_in below relies on.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || !found) return fail(rc != 0 ? gai_strerror(rc) : "no address");
    net::Ipv4 address;
    std::memcpy(address.bytes, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, 4);
    freeaddrinfo(found);

    int port;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        port = port_;
    }
    net::IoStatus status = socket.startConnect(address, port, error);
    // The time-out counts from here; the name lookup above is not part of it.
    const auto started = std::chrono::steady_clock::now();
    while (status == net::IoStatus::WouldBlock) {
        const long left = connectTimeoutMs_ - elapsedMs(started);
        if (left <= 0) return fail("the connect timed out");
        pollfd p{socket.fd(), POLLOUT, 0};
        // Short slices, so that stop() is noticed while the directory keeps us waiting.
        const int n = ::poll(&p, 1, static_cast<int>(std::min<long>(left, 100)));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return fail("the server stops");
        }
        // A poll broken off by a signal is no failure, and neither is a slice that ends with
        // nothing ready; both go round again until the time is used up.
        if (n < 0 && errno != EINTR) return fail(std::strerror(errno));
        if (n > 0) status = socket.connectResult(error);
    }
    if (status != net::IoStatus::Done) return fail(error);
    // Hands the descriptor to fd_, so that the local socket does not close it.
    fd_ = socket.release();
    return 0;
}

// The time-out covers the whole message, not each wait. sent is right on failure too, and
// sendRegistration() needs it to tell a send that never began from one that broke off.
bool RegServer::writeWhole(const uint8_t* bytes, size_t length, size_t& sent) {
    sent = 0;
    if (fd_ < 0) return false;
    net::TcpSocket socket(fd_);
    std::string error;
    const auto started = std::chrono::steady_clock::now();
    bool ok = true;
    while (sent < length) {
        size_t done = 0;
        const net::IoStatus status = socket.sendSome(bytes + sent, length - sent, done, error);
        if (status == net::IoStatus::Done) {
            sent += done;
            continue;
        }
        const long left = sendTimeoutMs_ - elapsedMs(started);
        if (status != net::IoStatus::WouldBlock || left <= 0) {
            ok = false;
            break;
        }
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(left));
    }
    // fd_ still owns the descriptor; without the release, the wrapper would close the connection
    // after each message.
    socket.release();
    return ok;
}

// Prefix and message go out as one buffer, the length with its high byte first: 8 becomes 00 00 00
// 08. Any whole send sets the count of failures back to 0.
int RegServer::sendRegistration(const uint8_t* bytes, int length) {
    std::vector<uint8_t> framed;
    framed.reserve(static_cast<size_t>(length) + 4);
    const uint32_t n = static_cast<uint32_t>(length);
    for (int shift = 24; shift >= 0; shift -= 8) framed.push_back(static_cast<uint8_t>(n >> shift));
    framed.insert(framed.end(), bytes, bytes + length);
    size_t sent = 0;
    const bool whole = writeWhole(framed.data(), framed.size(), sent);
    if (whole) {
        failedSends_ = 0;
    } else if (sent > 0) {
        // The directory now holds part of a message; anything more would be misread.
        diagOut("A message to the server directory broke off after %zu of %zu bytes; registration ended\n",
                sent, framed.size());
        failedSends_ = 0;
        endRegistration();
    } else if (failedSends_.fetch_add(1) + 1 > FAILED_SENDS_ALLOWED) {
        failedSends_ = 0;
        endRegistration();
    }
    sendsDone_.fetch_add(1);
    return static_cast<int>(sent);
}

void DirectoryCountBridge::sendPlayerCount() {
    inner_.sendPlayerCount();
    if (GameServer* server = GameServer::instance()) directory_.sendPlayerCount(server->playerCount.load());
}
