// The client's script driver seen from a test or a benchmark: its control socket, one command
// line out and one JSON answer line back, and the int lists of those answers.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

class DriverControl {
public:
    DriverControl() = default;
    DriverControl(const DriverControl&) = delete;
    DriverControl& operator=(const DriverControl&) = delete;
    ~DriverControl() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Connects to the driver's socket, trying until it is there; false after ms.
    bool connect(const std::string& path, int ms = 20000) {
        for (const auto until = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < until;) {
            fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
            if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return true;
            ::close(fd_);
            fd_ = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Sends a command and returns its answer line; empty after ms. The late answers of the
    // commands given up on before come first and are passed over (the driver answers each
    // command once, in order).
    std::string ask(const std::string& command, int ms = 20000) {
        const std::string line = command + "\n";
        if (fd_ < 0 ||
            ::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            return {};
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string answer = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                if (owed_ > 0) {
                    --owed_;
                    continue;
                }
                return answer;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd p{fd_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) {
                ++owed_;
                return {};
            }
            char buf[4096];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) return {};
            buffer_.append(buf, static_cast<size_t>(n));
        }
    }
    // Asks until the answer holds the text; false after ms.
    bool askUntil(const std::string& command, const std::string& text, int ms) {
        for (const auto until = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < until;) {
            if (ask(command).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    using Clock = std::chrono::steady_clock;
    int fd_ = -1;
    std::string buffer_;
    // Answers still to come for commands whose wait ran out.
    int owed_ = 0;
};

// The ints of a "key":[a,b,...] field of a driver answer; empty when there is none.
inline std::vector<int> driverInts(const std::string& json, const std::string& key) {
    std::vector<int> out;
    size_t at = json.find("\"" + key + "\":[");
    if (at == std::string::npos) return out;
    at = json.find('[', at) + 1;
    while (at < json.size() && json[at] != ']') {
        out.push_back(std::atoi(json.c_str() + at));
        at = json.find_first_of(",]", at);
        if (at < json.size() && json[at] == ',') ++at;
    }
    return out;
}
