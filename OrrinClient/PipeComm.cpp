#include "OrrinClient/PipeComm.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"
#include "qel/foundation/TimeReq.h"

extern char** environ;

namespace {

// The descriptor number the child finds its end of the pair on.
constexpr int CHILD_PIPE_FD = 3;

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

class QueueSink : public InboundFramer::Sink {
public:
    explicit QueueSink(PipeQueue& q) : q_(q) {}
    void packet(const unsigned char* bytes, int length) override {
        q_.grab();
        q_.append(bytes, length);
        q_.release();
    }

private:
    PipeQueue& q_;
};

}  // namespace

// --- PipeQueue ---

int32_t PipeQueue::checksumOf(const unsigned char* data, int length) {
    uint32_t sum = 0;
    for (int i = 0; i < length; ++i) sum += data[i];
    return static_cast<int32_t>(sum);
}

void PipeQueue::append(const unsigned char* data, int length) {
    while (!entries_.empty() && entries_.back()->consumed) entries_.pop_back();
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
    const int32_t expected = readSequence_++;
    const char* fault = nullptr;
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
                static_cast<int>(e->sequence), static_cast<int>(expected), static_cast<int>(e->length), fault);
        return -1;
    }
    std::memcpy(buffer, e->data, static_cast<size_t>(e->length));
    e->consumed = 1;
    return e->length;
}

// --- QEL_DLL_ClientComm ---

std::string QEL_DLL_ClientComm::defaultServerProgram() {
    char self[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = 0;
        std::string dir(self);
        size_t slash = dir.rfind('/');
        if (slash != std::string::npos) {
            // The build keeps the server host in tools/serverhost beside the client's folder.
            for (const char* rel : {"/serverhost", "/../tools/serverhost"}) {
                std::string candidate = dir.substr(0, slash) + rel;
                if (::access(candidate.c_str(), X_OK) == 0) return candidate;
            }
        }
    }
    return "serverhost";
}

bool QEL_DLL_ClientComm::open(const std::string& program, const std::string& worldFolder) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        diagOut("No pipe for the single-player server: %s\n", std::strerror(errno));
        return false;
    }
    const std::string path = program.empty() ? defaultServerProgram() : program;
    std::vector<std::string> args = {path, "--pipe-fd", std::to_string(CHILD_PIPE_FD)};
    if (!worldFolder.empty()) args.insert(args.end(), {"--base", worldFolder});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy; the original end closes at exec.
    posix_spawn_file_actions_adddup2(&actions, pair[1], CHILD_PIPE_FD);
    pid_t pid = -1;
    diagOut("Calling SERV_pipe()\n");
    const int rc = posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (rc != 0) {
        diagOut("Cannot start the single-player server %s: %s\n", path.c_str(), std::strerror(rc));
        ::close(pair[0]);
        return false;
    }
    fd_ = pair[0];
    child_ = pid;
    queue_.setSignal(1);
    reader_ = std::thread([this] { readLoop(); });
    return true;
}

void QEL_DLL_ClientComm::readLoop() {
    InboundFramer framer;
    QueueSink sink(queue_);
    unsigned char buffer[8192];
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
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
    lost_.store(1);
    QEL_TimeReq::signalWake();
}

int QEL_DLL_ClientComm::sendDirect(const unsigned char* frame, int length) {
    if (fd_ < 0 || length <= 0 || length > PipeEntry::DATA_SIZE) return 0;
    unsigned char prefixed[4 + PipeEntry::DATA_SIZE];
    prefixed[0] = static_cast<unsigned char>(length >> 24);
    prefixed[1] = static_cast<unsigned char>(length >> 16);
    prefixed[2] = static_cast<unsigned char>(length >> 8);
    prefixed[3] = static_cast<unsigned char>(length);
    std::memcpy(prefixed + 4, frame, static_cast<size_t>(length));
    std::lock_guard<std::mutex> guard(sendLock_);
    if (!writeAll(fd_, prefixed, static_cast<size_t>(length) + 4, 1000))
        diagOut("Send to the single-player server failed: %s\n", std::strerror(errno));
    return 0;
}

int QEL_DLL_ClientComm::receive(unsigned char* buffer, int max) {
    queue_.grab();
    int n = queue_.pop(buffer, max);
    queue_.release();
    return n;
}

void QEL_DLL_ClientComm::shutdown() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
    if (child_ > 0) {
        int64_t begin = transportMs();
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(child_, &status, WNOHANG)) == 0 && static_cast<int>(transportMs() - begin) < CHILD_EXIT_MS)
            sleepMs(10);
        if (done == 0) {
            diagOut("The single-player server did not stop in time: terminating it\n");
            ::kill(child_, SIGTERM);
            begin = transportMs();
            while ((done = ::waitpid(child_, &status, WNOHANG)) == 0 && static_cast<int>(transportMs() - begin) < CHILD_EXIT_MS)
                sleepMs(10);
            if (done == 0) {
                ::kill(child_, SIGKILL);
                ::waitpid(child_, &status, 0);
            }
        }
        child_ = -1;
    }
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

QEL_DLL_ClientComm::~QEL_DLL_ClientComm() {
    shutdown();
}
