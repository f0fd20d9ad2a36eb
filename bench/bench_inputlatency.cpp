// Input latency on the desktop: from the moment the benchmark starts `xdotool click 1` on a free
// cell next to the hero (or `xdotool key Right`, which selects the next spell of the book) to the
// moment the PATH_STEP (SELECT_SPELL) the client sends for it reaches the server's side of the
// connection; beside it the same click and key, by the same road, to a bare wxWidgets window
// (inputecho) that writes a byte to a socket for each.
//
// The client plays the sample world on the server host, logged in through its script driver.
// Its line to the server runs through a small relay in this program, which forwards every byte
// at once and stamps each frame whose first message is a PATH_STEP or SELECT_SPELL as it comes
// in: the server host is left as it is, and the relay's hop on loopback costs microseconds. The
// server connects back to the client directly. A walk starts with the client's walk timer, so
// the click figure holds up to one walk period of the hero's waiting for its tick, as in play.
//
// Needs a display and xdotool (./orrin bench runs it under xvfb-run); without them it says so
// and measures nothing. No figure is checked: they are printed, with the ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchKit.h"
#include "bench/ProcessKit.h"
#include "platform/net/Socket.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "server/heroes/CharacterFile.h"
#include "server/heroes/Treasure.h"
#include "server/heroes/items/ItemTypes.h"
#include "tests/support/DriverControl.h"
#include "tests/support/Percentile.h"
#include "tools/assetgen/PictureAssets.h"
#include "tools/worldgen/WorldGen.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int CLICKS = 200;
constexpr int KEYS = 300;
// Clicks further apart than the desktop's double-click time, so that each is a press of its own.
constexpr int CLICK_SPACING_MS = 500;

double msSince(Clock::time_point t0, Clock::time_point t1) {
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

bool onPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// xdotool with its output thrown away; true when it ran.
bool xdotool(const std::string& args) {
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

net::Ipv4 loopback() {
    net::Ipv4 a;
    net::Ipv4::parse("127.0.0.1", a);
    return a;
}

// A loopback port nobody listens on just now.
int freePort() {
    net::Listener probe;
    std::string error;
    return probe.listen(loopback(), 0, 1, error) ? probe.boundPort() : -1;
}

// Waits until fd is readable; false after ms.
bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

// The relay between the client and the server host: what the client writes goes on to the
// server at once, each frame's first message type read on the way; the few bytes the server
// writes on the line go back.
class Relay {
public:
    struct Arrival {
        int type;
        Clock::time_point at;
    };

    bool start(int serverPort) {
        std::string error;
        if (!listener_.listen(loopback(), 0, 1, error)) return false;
        serverPort_ = serverPort;
        thread_ = std::thread([this] { run(); });
        return true;
    }
    ~Relay() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return listener_.boundPort(); }
    void clear() {
        std::lock_guard<std::mutex> g(m_);
        arrivals_.clear();
    }
    // The first arrival of that type after the ones cleared; false after ms.
    bool next(int type, Clock::time_point& at, int ms) {
        std::unique_lock<std::mutex> g(m_);
        const bool got = cv_.wait_for(g, std::chrono::milliseconds(ms), [&] {
            while (!arrivals_.empty() && arrivals_.front().type != type) arrivals_.pop_front();
            return !arrivals_.empty();
        });
        if (got) {
            at = arrivals_.front().at;
            arrivals_.pop_front();
        }
        return got;
    }

private:
    void run() {
        net::TcpSocket client, server;
        while (!stop_ && !client.valid()) {
            net::Ipv4 peer;
            std::string error;
            if (listener_.accept(client, peer, error) != net::IoStatus::Done) readable(listener_.fd(), 20);
        }
        if (stop_) return;
        std::string error;
        if (!server.create(error)) return;
        server.setNoDelay(true, error);
        client.setNoDelay(true, error);
        net::IoStatus st = server.startConnect(loopback(), serverPort_, error);
        while (st == net::IoStatus::WouldBlock && !stop_) {
            pollfd p{server.fd(), POLLOUT, 0};
            ::poll(&p, 1, 20);
            st = server.connectResult(error);
        }
        if (st != net::IoStatus::Done) return;
        server.setNonBlocking(true, error);
        client.setNonBlocking(true, error);
        unsigned char buf[16384];
        while (!stop_) {
            pollfd p[2] = {{client.fd(), POLLIN, 0}, {server.fd(), POLLIN, 0}};
            if (::poll(p, 2, 20) <= 0) continue;
            const auto now = Clock::now();
            for (int k = 0; k < 2; ++k) {
                if (!p[k].revents) continue;
                net::TcpSocket& from = k == 0 ? client : server;
                net::TcpSocket& to = k == 0 ? server : client;
                size_t n = 0;
                const net::IoStatus r = from.receiveSome(buf, sizeof buf, n, error);
                if (r == net::IoStatus::WouldBlock) continue;
                if (r != net::IoStatus::Done) return;
                if (k == 0) scan(buf, n, now);
                for (size_t at = 0; at < n;) {
                    size_t done = 0;
                    const net::IoStatus w = to.sendSome(buf + at, n - at, done, error);
                    if (w == net::IoStatus::Done) {
                        at += done;
                    } else if (w == net::IoStatus::WouldBlock) {
                        pollfd o{to.fd(), POLLOUT, 0};
                        ::poll(&o, 1, 20);
                    } else {
                        return;
                    }
                }
            }
        }
    }
    // The client's stream: a 4-byte big-endian length, then the frame (a 20-byte header, the
    // messages behind it; small frames are never imploded).
    void scan(const unsigned char* bytes, size_t n, Clock::time_point now) {
        stream_.insert(stream_.end(), bytes, bytes + n);
        size_t at = 0;
        while (stream_.size() - at >= 4) {
            const size_t length = (size_t{stream_[at]} << 24) | (size_t{stream_[at + 1]} << 16) |
                                  (size_t{stream_[at + 2]} << 8) | stream_[at + 3];
            if (stream_.size() - at - 4 < length) break;
            const unsigned char* frame = stream_.data() + at + 4;
            if (length > 20 && frame[4] == 0) {
                std::lock_guard<std::mutex> g(m_);
                arrivals_.push_back({frame[20], now});
                cv_.notify_all();
            }
            at += 4 + length;
        }
        stream_.erase(stream_.begin(), stream_.begin() + static_cast<long>(at));
    }

    net::Listener listener_;
    int serverPort_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<unsigned char> stream_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Arrival> arrivals_;
};

struct Figures {
    std::vector<double> clicks, keys;
    std::string error;
};

// Starts xdotool with the arguments (words without quotes) at t0 and, while it runs, waits for
// the arrival; the latency in ms, or -1.
template <class Wait>
double timed(const std::string& args, Wait&& wait) {
    std::vector<std::string> words = {"xdotool"};
    std::istringstream in(args);
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const Clock::time_point t0 = Clock::now();
    pid_t pid = -1;
    const bool started = posix_spawnp(&pid, "xdotool", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) return -1;
    Clock::time_point at;
    const bool arrived = wait(at);
    int status = 0;
    waitpid(pid, &status, 0);
    return arrived && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? msSince(t0, at) : -1;
}

// Plays Ann on the server host and measures the client's clicks and keys.
Figures measureClient(const std::string& folder) {
    Figures f;
    const std::string world = folder + "/world", assets = folder + "/assets";
    if (!writeSampleWorld(world) ||
        !assets::writePictureAssets(assets, [](int slot) { return slot < 287; })) {
        f.error = "could not write the world or the pictures";
        return f;
    }
    { std::ofstream(folder + "/pw") << "secret\n"; }
    const int serverPort = freePort(), backPort = freePort();
    pid_t host = spawn({tool("serverhost"), "--port", std::to_string(serverPort), "--connect-back-port",
                        std::to_string(backPort), "--base", world, "--seed", "7"},
                       folder + "/serverhost.txt");
    struct Stop {
        pid_t& pid;
        ~Stop() { stop(pid); }
    } stopHost{host};
    Relay relay;
    if (host <= 0 || !relay.start(serverPort)) {
        f.error = "could not start the server host";
        return f;
    }
    // The server host is up once it takes a connection.
    for (int i = 0; i < 500; ++i) {
        net::TcpSocket probe;
        std::string error;
        if (probe.create(error) && probe.startConnect(loopback(), serverPort, error) == net::IoStatus::Done)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_t client = spawn(
        {selfDir() + "/../OrrinClient/OrrinClient", "--config-dir", folder + "/config", "--port",
         std::to_string(relay.port()), "--listen-port", std::to_string(backPort), "--user", "ann",
         "--password-file", folder + "/pw", "--base", assets, "--seed", "7", "--control", folder + "/ctl"},
        folder + "/client.txt");
    struct StopClient {
        pid_t& pid;
        ~StopClient() { stop(pid); }
    } stopClient{client};
    DriverControl control;
    if (client <= 0 || !control.connect(folder + "/ctl", 30000) ||
        control.ask("wait state 1", 30000).find("\"ok\":true") == std::string::npos) {
        f.error = "the client did not reach the start screen";
        return f;
    }
    control.ask("create 0 Ann 0 1");
    if (!control.askUntil("list", "\"name\":\"Ann\",\"level\":1", 30000)) {
        f.error = "no character";
        return f;
    }
    // A spell in her book, for the key to select.
    const std::string file = world + "/characters/616e6e/0.dat";
    CharacterRecord record;
    if (readCharacterFile(file, record, true)) {
        record.spellbook.insert(record.spellbook.begin(), new Gem(0, nullptr, 0, T_GEM, 7));
        writeCharacterFile(file, record, record.version);
    }
    control.ask("play 0");
    if (control.ask("wait placed", 60000).find("\"ok\":true") == std::string::npos ||
        !control.askUntil("dump", "\"walkCell\":", 30000)) {
        f.error = "the hero did not come into the world";
        return f;
    }
    const std::vector<int> origin = driverInts(control.ask("dump"), "origin");
    if (origin.size() != 2) {
        f.error = "no main view";
        return f;
    }

    // Clicks on a free cell beside the hero, each once she stands still again.
    // Not the cell straight above her: her own figure covers it, and a click there is on her.
    const int near[][2] = {{1, 0}, {-1, 0}, {0, 2}, {1, 2}, {-1, 2}, {1, -2}, {-1, -2}};
    const int nearCount = static_cast<int>(std::size(near));
    for (int k = 0; k < CLICKS; ++k) {
        const auto begin = Clock::now();
        const std::vector<int> here = driverInts(control.ask("dump"), "heroCell");
        if (here.size() != 2) break;
        std::vector<int> pixel;
        for (int n = 0; n < nearCount && pixel.empty(); ++n) {
            const int* o = near[(k + n) % nearCount];
            const std::string answer =
                control.ask("pixel " + std::to_string(here[0] + o[0]) + " " + std::to_string(here[1] + o[1]));
            if (answer.find("\"free\":true") != std::string::npos) pixel = driverInts(answer, "pixel");
        }
        if (pixel.size() != 2) break;
        xdotool("mousemove --sync " + std::to_string(origin[0] + pixel[0]) + " " +
                std::to_string(origin[1] + pixel[1]));
        relay.clear();
        const double ms = timed(
            "click 1", [&](Clock::time_point& at) { return relay.next(ClientMsgType::PATH_STEP, at, 5000); });
        if (ms >= 0) f.clicks.push_back(ms);
        control.askUntil("dump", "\"walking\":false,\"pathLeft\":0", 10000);
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(CLICK_SPACING_MS));
    }
    // The next spell by key, the pointer over the main view (the view has the focus since the
    // clicks).
    xdotool("mousemove --sync " + std::to_string(origin[0] + 8) + " " + std::to_string(origin[1] + 8));
    for (int k = 0; k < KEYS; ++k) {
        relay.clear();
        const double ms = timed("key Right", [&](Clock::time_point& at) {
            return relay.next(ClientMsgType::SELECT_SPELL, at, 5000);
        });
        if (ms < 0) break;
        f.keys.push_back(ms);
    }
    control.ask("quit");
    return f;
}

// The same events to the bare window.
Figures measureEcho(const std::string& folder) {
    Figures f;
    net::Listener listener;
    std::string error;
    if (!listener.listen(loopback(), 0, 1, error)) {
        f.error = error;
        return f;
    }
    pid_t echo =
        spawn({selfDir() + "/inputecho", std::to_string(listener.boundPort())}, folder + "/echo.txt");
    struct Stop {
        pid_t& pid;
        ~Stop() { stop(pid); }
    } stopEcho{echo};
    net::TcpSocket line;
    for (int i = 0; i < 1000 && !line.valid(); ++i) {
        net::Ipv4 peer;
        if (listener.accept(line, peer, error) != net::IoStatus::Done) readable(listener.fd(), 20);
    }
    if (!line.valid() || !xdotool("search --sync --name '^Input echo$'")) {
        f.error = "the echo window did not start";
        return f;
    }
    auto byte = [&](char what, Clock::time_point& at) {
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < until) {
            if (!readable(line.fd(), 100)) continue;
            at = Clock::now();
            char got = 0;
            size_t n = 0;
            if (line.receiveSome(&got, 1, n, error) != net::IoStatus::Done) return false;
            if (got == what) return true;
        }
        return false;
    };
    for (int k = 0; k < CLICKS; ++k) {
        const auto begin = Clock::now();
        xdotool("mousemove --sync " + std::to_string(300 + 20 * (k % 2)) + " 240");
        const double ms = timed("click 1", [&](Clock::time_point& at) { return byte('c', at); });
        if (ms >= 0) f.clicks.push_back(ms);
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(CLICK_SPACING_MS));
    }
    for (int k = 0; k < KEYS; ++k) {
        const double ms = timed("key Right", [&](Clock::time_point& at) { return byte('k', at); });
        if (ms < 0) break;
        f.keys.push_back(ms);
    }
    return f;
}

// The figures of one kind of event (of `events` sent to each window).
void report(benchmark::State& state, const std::string& name, int events, const std::vector<double>& client,
            const std::vector<double>& echo) {
    const double p50 = percentile(client, 0.5), p99 = percentile(client, 0.99);
    const double e50 = percentile(echo, 0.5), e99 = percentile(echo, 0.99);
    const double least = percentile(client, 0), eLeast = percentile(echo, 0);
    std::printf(
        "%-6s client n=%3zu/%d min %6.2f p50 %7.2f p99 %7.2f ms | bare window n=%3zu/%d min %6.2f p50 %7.2f "
        "p99 %7.2f ms | ratio p50 %.2f p99 %.2f\n",
        name.c_str(), client.size(), events, least, p50, p99, echo.size(), events, eLeast, e50, e99,
        e50 > 0 ? p50 / e50 : 0.0, e99 > 0 ? p99 / e99 : 0.0);
    state.counters[name + "_p50_ms"] = p50;
    state.counters[name + "_p99_ms"] = p99;
    state.counters[name + "_bare_p50_ms"] = e50;
    state.counters[name + "_bare_p99_ms"] = e99;
    if (e50 > 0) state.counters[name + "_ratio_p50"] = p50 / e50;
}

void BM_InputLatency(benchmark::State& state) {
    if (!std::getenv("DISPLAY") || !onPath("xdotool") || !exists(selfDir() + "/inputecho") ||
        !exists(selfDir() + "/../OrrinClient/OrrinClient")) {
        std::printf(
            "bench_inputlatency: needs a display, xdotool and the desktop programs (OrrinClient, "
            "inputecho); ./orrin bench runs it under xvfb-run. Skipped.\n");
        state.SkipWithError("no display, xdotool or desktop programs");
        return;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    for (auto _ : state) {
        const std::string folder = makeBenchFolder();
        Figures client = measureClient(folder);
        Figures echo = measureEcho(folder);
        if (client.error.empty() && echo.error.empty()) std::filesystem::remove_all(folder);
        if (!client.error.empty() || !echo.error.empty()) {
            state.SkipWithError(
                (client.error.empty() ? echo.error : client.error + " (files in " + folder + ")").c_str());
            return;
        }
        report(state, "click", CLICKS, client.clicks, echo.clicks);
        report(state, "key", KEYS, client.keys, echo.keys);
    }
}
BENCHMARK(BM_InputLatency)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
