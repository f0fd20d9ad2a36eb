/*
 * Runs the game server as a child process and carries packets both ways over a socket pair.
 * SERV_initialize starts the child and a reader thread, which cuts incoming bytes into packets and
 * appends them to the PipeQueue, or holds them until SERV_pipe hands a queue over; receive() pops
 * them on the caller's thread. SERV_send writes outgoing frames directly. One ServerChild holds
 * the shared state: the pipe lock guards the queue and the held packets, the send lock keeps
 * outgoing frames from mixing. Shutdown stops the child, joins the reader, then closes the
 * descriptor.
 */
#include "OrrinClient/PipeComm.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "OrrinClient/InboundFramer.h"
#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"
#include "qel/foundation/TimeReq.h"

extern char** environ;

namespace {

// The descriptor number the child finds its end of the pair on.
constexpr int CHILD_PIPE_FD = 3;

// Sends all the bytes or gives up once timeoutMs has passed in total: after 300 ms of a 1000 ms
// limit, the next wait is at most 700. Sending without blocking leaves the waiting to poll, where
// it can be bounded. MSG_NOSIGNAL turns a vanished peer into an error instead of a signal that
// could end the client.
bool writeAll(int fd, const unsigned char* bytes, size_t length, int timeoutMs) {
    const int64_t begin = transportMs();
    while (length > 0) {
        ssize_t n = ::send(fd, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes += n, length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        int left = timeoutMs - static_cast<int>(transportMs() - begin);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && left > 0) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, left);
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace

// --- PipeQueue ---

int32_t PipeQueue::checksumOf(const unsigned char* data, int length) {
    uint32_t sum = 0;
    for (int i = 0; i < length; ++i) sum += data[i];
    return static_cast<int32_t>(sum);
}

void PipeQueue::append(const unsigned char* data, int length) {
    while (!entries_.empty() && entries_.back()->consumed) entries_.pop_back();
    // A refused packet returns before a sequence number is drawn, so it leaves no gap for pop() to
    // take as damage.
    if (length <= 0 || length > PipeEntry::DATA_SIZE) return;
    auto e = std::make_unique<PipeEntry>();
    e->sequence = writeSequence_++;
    e->checksum = checksumOf(data, length);
    e->consumed = 0;
    std::memcpy(e->data, data, static_cast<size_t>(length));
    e->length = length;
    entries_.push_front(std::move(e));
    if (signalFlag_) QEL_TimeReq::signalWake();
}

int PipeQueue::pop(unsigned char* buffer, int max) {
    PipeEntry* e = nullptr;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (!(*it)->consumed) {
            e = it->get();
            break;
        }
    }
    if (!e) return 0;
    // The expected number moves on even when a check below fails, while the failed entry stays
    // unconsumed. If entry 5 fails, the next call finds it again but expects 6, so the damage is
    // lasting.
    const int32_t expected = readSequence_++;
    const char* fault = nullptr;
    // The length is tested first because checksumOf() would otherwise read outside the data array.
    if (e->length <= 0 || e->length > PipeEntry::DATA_SIZE)
        fault = "length";
    else if (e->sequence != expected)
        fault = "sequence";
    else if (checksumOf(e->data, e->length) != e->checksum)
        fault = "checksum";
    else if (e->length > max)
        fault = "size";
    if (fault) {
        diagOut("Single-player queue damaged: entry %d (expected %d, %d bytes) fails its %s check\n",
                static_cast<int>(e->sequence), static_cast<int>(expected), static_cast<int>(e->length),
                fault);
        return -1;
    }
    std::memcpy(buffer, e->data, static_cast<size_t>(e->length));
    e->consumed = 1;
    return e->length;
}

// --- The single-player server ---

namespace {

struct ServerChild {
    std::mutex pipeLock;  // SERV_grabPipe / SERV_releasePipe
    std::mutex sendLock;
    PipeQueue* queue = nullptr;  // under pipeLock
    // Packets the reader got before the queue was handed over (under pipeLock).
    std::vector<std::vector<unsigned char>> early;
    std::string program, world;
    int fd = -1;
    pid_t child = -1;
    std::thread reader;
    std::atomic<int> lost{0};
};

// What the reader holds for a queue not yet handed over, at most.
constexpr size_t MAX_EARLY_PACKETS = 4096;

ServerChild& server() {
    static ServerChild s;
    return s;
}

void readLoop() {
    ServerChild& s = server();
    struct QueueSink : InboundFramer::Sink {
        void packet(const unsigned char* bytes, int length) override {
            std::lock_guard<std::mutex> guard(server().pipeLock);
            // The server may speak before the queue is handed over: nothing it says is lost.
            if (server().queue)
                server().queue->append(bytes, length);
            else if (server().early.size() < MAX_EARLY_PACKETS)
                server().early.emplace_back(bytes, bytes + length);
        }
    } sink;
    // One framer serves the whole connection, since a packet may be split over two reads.
    InboundFramer framer;
    unsigned char buffer[8192];
    for (;;) {
        ssize_t n = ::recv(s.fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) diagOut("Reading the single-player server failed: %s\n", std::strerror(errno));
            break;
        }
        if (!framer.feed(buffer, static_cast<size_t>(n), sink)) {
            diagOut("Got Bad Messages from Size %lld\n", static_cast<long long>(framer.badLength()));
            break;
        }
    }
    // Set before the wake, so that a game loop woken by it finds the flag.
    s.lost.store(1);
    QEL_TimeReq::signalWake();
}

// Waits up to ms for the child to end; true when it was reaped.
bool reap(pid_t child, int ms) {
    const int64_t begin = transportMs();
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(child, &status, WNOHANG);
        // ECHILD means there is no such child left to wait for, so it counts as ended.
        if (done == child || (done < 0 && errno == ECHILD)) return true;
        if (static_cast<int>(transportMs() - begin) >= ms) return false;
        sleepMs(10);
    }
}

}  // namespace

std::string SERV_defaultProgram() {
    char self[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = 0;
        std::string dir(self);
        size_t slash = dir.rfind('/');
        if (slash != std::string::npos) {
            // A client at /opt/game/bin/client tries /opt/game/bin/serverhost, then the one in
            // /opt/game/tools. Failing both, the bare name leaves the search to posix_spawnp.
            for (const char* rel : {"/serverhost", "/../tools/serverhost"}) {
                std::string candidate = dir.substr(0, slash) + rel;
                if (::access(candidate.c_str(), X_OK) == 0) return candidate;
            }
        }
    }
    return "serverhost";
}

void SERV_setProgram(const std::string& program, const std::string& worldFolder) {
    server().program = program;
    server().world = worldFolder;
}

bool SERV_initialize() {
    ServerChild& s = server();
    if (s.child > 0) return true;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        diagOut("No pipe for the single-player server: %s\n", std::strerror(errno));
        return false;
    }
    const std::string path = s.program.empty() ? SERV_defaultProgram() : s.program;
    std::vector<std::string> args = {path, "--pipe-fd", std::to_string(CHILD_PIPE_FD)};
    if (!s.world.empty()) args.insert(args.end(), {"--base", s.world});
    std::vector<char*> argv;
    // Pointers are taken once args is complete, because adding a string could move the ones before
    // it.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy; the original end closes at exec.
    posix_spawn_file_actions_adddup2(&actions, pair[1], CHILD_PIPE_FD);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (rc != 0) {
        diagOut("Cannot start the single-player server %s: %s\n", path.c_str(), std::strerror(rc));
        ::close(pair[0]);
        return false;
    }
    // The descriptor must be stored and the lost flag cleared before the reader starts, since the
    // reader uses the one and sets the other.
    s.fd = pair[0];
    s.child = pid;
    s.lost.store(0);
    s.reader = std::thread(readLoop);
    return true;
}

// Replays the held packets in arrival order under the lock, so no newer packet can get in front of
// them. Null detaches the queue and discards what was held.
void SERV_pipe(PipeQueue* queue) {
    std::lock_guard<std::mutex> guard(server().pipeLock);
    server().queue = queue;
    if (queue)
        for (const std::vector<unsigned char>& packet : server().early)
            queue->append(packet.data(), static_cast<int>(packet.size()));
    server().early.clear();
}

// Returns 0 in every case; a failed write shows up in the log alone. A frame of 300 bytes gets the
// prefix 0, 0, 1, 44.
int SERV_send(const unsigned char* frame, int length) {
    ServerChild& s = server();
    if (s.fd < 0 || length <= 0 || length > PipeEntry::DATA_SIZE) return 0;
    unsigned char prefixed[4 + PipeEntry::DATA_SIZE];
    prefixed[0] = static_cast<unsigned char>(length >> 24);
    prefixed[1] = static_cast<unsigned char>(length >> 16);
    prefixed[2] = static_cast<unsigned char>(length >> 8);
    prefixed[3] = static_cast<unsigned char>(length);
    std::memcpy(prefixed + 4, frame, static_cast<size_t>(length));
    std::lock_guard<std::mutex> guard(s.sendLock);
    if (!writeAll(s.fd, prefixed, static_cast<size_t>(length) + 4, 1000))
        diagOut("Send to the single-player server failed: %s\n", std::strerror(errno));
    return 0;
}

// The mutex is not recursive: between grab and release a thread must not call SERV_pipe or
// SERV_shutdown, which take it again.
void SERV_grabPipe() {
    server().pipeLock.lock();
}

void SERV_releasePipe() {
    server().pipeLock.unlock();
}

void SERV_shutdown() {
    ServerChild& s = server();
    // Closing just the sending side gives the server its end of input while its last packets can
    // still be read.
    if (s.fd >= 0) ::shutdown(s.fd, SHUT_WR);
    if (s.child > 0) {
        if (!reap(s.child, SERV_EXIT_MS)) {
            diagOut("The single-player server did not stop in time: terminating it\n");
            ::kill(s.child, SIGTERM);
            if (!reap(s.child, SERV_EXIT_MS)) {
                ::kill(s.child, SIGKILL);
                reap(s.child, INT32_MAX);
            }
        }
        s.child = -1;
    }
    // This wakes a reader blocked in recv so that the join can finish. The close comes after the
    // join, because the descriptor number could be reused while the reader was still using it.
    if (s.fd >= 0) ::shutdown(s.fd, SHUT_RDWR);
    if (s.reader.joinable()) s.reader.join();
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    SERV_pipe(nullptr);
}

bool SERV_lost() {
    return server().lost.load() != 0;
}

pid_t SERV_child() {
    return server().child;
}

// --- QEL_DLL_ClientComm ---

bool QEL_DLL_ClientComm::open(const std::string& program, const std::string& worldFolder) {
    SERV_setProgram(program, worldFolder);
    if (!SERV_initialize()) return false;
    // The reader thread may append as soon as it has the queue: its flag is set before.
    queue_.setSignal(1);
    diagOut("Calling SERV_pipe()\n");
    SERV_pipe(&queue_);
    opened_ = true;
    return true;
}

int QEL_DLL_ClientComm::sendDirect(const unsigned char* frame, int length) {
    return opened_ ? SERV_send(frame, length) : 0;
}

int QEL_DLL_ClientComm::receive(unsigned char* buffer, int max) {
    SERV_grabPipe();
    int n = queue_.pop(buffer, max);
    SERV_releasePipe();
    return n;
}

void QEL_DLL_ClientComm::shutdown() {
    if (!opened_) return;
    opened_ = false;
    SERV_shutdown();
}

// The reader holds the address of queue_, so it must be stopped before that member is destroyed.
QEL_DLL_ClientComm::~QEL_DLL_ClientComm() {
    shutdown();
}
