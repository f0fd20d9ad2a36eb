// Network load side by side: the bare echo server (tools/echoserver, same framing and
// connect-back, nothing else) and the server host (tools/serverhost), each driven in turn by the
// same multi-process load client (tools/netload: every client on its own 127.1.x.y address, one
// PING in flight each), at 500 and 2,000 clients. Reports for both the round-trip rate, p50, p99
// and max, the mean and the slowest client's rate, and the server's ratios to the echo server.
// Then the hostile soak (netload --soak): two minutes of hostile clients beside 16 normal ones
// against a server host (the sanitizer build's when there is one), ended with SIGTERM.
#include <benchmark/benchmark.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string selfDir() {
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir(self, n > 0 ? static_cast<size_t>(n) : 0);
    return dir.substr(0, dir.rfind('/'));
}

std::string tool(const std::string& name) {
    return selfDir() + "/../tools/" + name;
}

bool exists(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

// Starts a program with its output in a file; returns its pid, -1 when it could not start.
pid_t spawn(const std::vector<std::string>& args, const std::string& out) {
    pid_t pid = fork();
    if (pid == 0) {
        FILE* f = std::freopen(out.c_str(), "w", stdout);
        (void)f;
        dup2(1, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Runs a program to its end; its standard output.
std::string run(const std::vector<std::string>& args, int& status) {
    char path[] = "/tmp/orrin-netload-XXXXXX";
    int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    pid_t pid = spawn(args, path);
    if (pid > 0)
        waitpid(pid, &status, 0);
    else
        status = -1;
    std::string text;
    if (FILE* f = std::fopen(path, "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    std::remove(path);
    return text;
}

// SIGTERM and the exit status (-1 when it did not stop within the time).
int stop(pid_t pid, int waitMs = 20000) {
    // A failed start is not a process: kill(-1) would signal every process of the user.
    if (pid <= 0) return -1;
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < waitMs / 20; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// key=value pairs of the last line that has them.
std::map<std::string, double> figures(const std::string& text) {
    std::map<std::string, double> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("rate=") == std::string::npos && line.find("soak=") == std::string::npos) continue;
        out.clear();
        std::istringstream words(line);
        std::string w;
        while (words >> w) {
            size_t eq = w.find('=');
            if (eq != std::string::npos) out[w.substr(0, eq)] = std::atof(w.c_str() + eq + 1);
        }
    }
    return out;
}

int portBase() {
    return 40000 + static_cast<int>(getpid() % 500) * 20;
}

bool waitListening(const std::string& log, const char* text) {
    for (int i = 0; i < 250; ++i) {
        if (FILE* f = std::fopen(log.c_str(), "r")) {
            std::string s;
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
            std::fclose(f);
            if (s.find(text) != std::string::npos) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::map<std::string, double> load(const std::string& target, int clients, double seconds, int port,
                                   int backPort, std::string& error) {
    const std::string log = "/tmp/orrin-netload-target-" + std::to_string(getpid()) + ".log";
    pid_t pid;
    std::string base = "/tmp/orrin-netload-base-" + std::to_string(getpid());
    mkdir(base.c_str(), 0755);
    if (target == "echo") {
        pid = spawn({tool("echoserver"), "--port", std::to_string(port), "--connect-back-port",
                     std::to_string(backPort), "--listen-address", "127.0.0.1"},
                    log);
        if (!waitListening(log, "listening")) error = "echoserver did not start";
    } else {
        pid = spawn({tool("serverhost"), "--port", std::to_string(port), "--connect-back-port",
                     std::to_string(backPort), "--listen-address", "127.0.0.1", "--base", base, "--players",
                     std::to_string(clients + 16)},
                    log);
        if (!waitListening(log, "Binding server")) error = "serverhost did not start";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    int status = 0;
    std::string out = error.empty()
                          ? run({tool("netload"), "--port", std::to_string(port), "--connect-back-port",
                                 std::to_string(backPort), "--clients", std::to_string(clients), "--workers",
                                 "8", "--seconds", std::to_string(seconds)},
                                status)
                          : "";
    int rc = stop(pid);
    std::remove(log.c_str());
    rmdir(base.c_str());
    if (error.empty() && rc != 0) error = target + " did not stop cleanly";
    auto f = figures(out);
    if (error.empty() && f.empty()) error = "no figures from netload: " + out;
    return f;
}

void BM_LoadSideBySide(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    if (!exists(tool("echoserver")) || !exists(tool("serverhost")) || !exists(tool("netload"))) {
        state.SkipWithError("tools not built");
        return;
    }
    for (auto _ : state) {
        std::string error;
        const int port = portBase();
        auto echo = load("echo", clients, 8, port, port + 1, error);
        auto server = load("server", clients, 8, port + 2, port + 3, error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (const char* k :
             {"rate", "p50_ms", "p99_ms", "max_ms", "mean_client_rate", "slowest_client_rate"}) {
            state.counters[std::string("echo_") + k] = echo[k];
            state.counters[std::string("server_") + k] = server[k];
        }
        state.counters["server_ready"] = server["ready"];
        state.counters["rate_ratio"] = echo["rate"] > 0 ? server["rate"] / echo["rate"] : 0;
        state.counters["p99_ratio"] = echo["p99_ms"] > 0 ? server["p99_ms"] / echo["p99_ms"] : 0;
        state.counters["server_slowest_of_mean"] =
            server["mean_client_rate"] > 0 ? server["slowest_client_rate"] / server["mean_client_rate"] : 0;
    }
}
BENCHMARK(BM_LoadSideBySide)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_HostileSoak(benchmark::State& state) {
    // The sanitizer build's host when it is there, so that the soak also looks for reports.
    std::string host = selfDir() + "/../../test/tools/serverhost";
    const bool sanitized = exists(host);
    if (!sanitized) host = tool("serverhost");
    const double seconds =
        std::getenv("ORRIN_SOAK_SECONDS") ? std::atof(std::getenv("ORRIN_SOAK_SECONDS")) : 120;
    // A small quarantine, so that the host's memory figures show growth rather than the
    // sanitizer's holding of freed blocks.
    setenv("ASAN_OPTIONS", "quarantine_size_mb=8:detect_leaks=1", 1);
    for (auto _ : state) {
        const int port = portBase() + 10, backPort = port + 1;
        const std::string log = "/tmp/orrin-soak-" + std::to_string(getpid()) + ".log";
        std::string base = "/tmp/orrin-soak-base-" + std::to_string(getpid());
        mkdir(base.c_str(), 0755);
        pid_t pid =
            spawn({host, "--port", std::to_string(port), "--connect-back-port", std::to_string(backPort),
                   "--listen-address", "127.0.0.1", "--base", base, "--players", "600"},
                  log);
        if (!waitListening(log, "Binding server")) {
            stop(pid);
            state.SkipWithError("serverhost did not start");
            return;
        }
        int status = 0;
        std::string out = run(
            {tool("netload"), "--port", std::to_string(port), "--connect-back-port", std::to_string(backPort),
             "--soak", std::to_string(seconds), "--target-pid", std::to_string(pid)},
            status);
        const int rc = stop(pid, 60000);
        std::string text;
        if (FILE* f = std::fopen(log.c_str(), "r")) {
            char buf[65536];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
            std::fclose(f);
        }
        const bool report =
            text.find("Sanitizer") != std::string::npos || text.find("runtime error") != std::string::npos;
        std::remove(log.c_str());
        rmdir(base.c_str());
        auto f = figures(out);
        if (f.empty()) {
            state.SkipWithError(("no soak figures: " + out).c_str());
            return;
        }
        for (auto& [k, v] : f) state.counters[k] = v;
        state.counters["sanitized_host"] = sanitized ? 1 : 0;
        state.counters["sanitizer_reports"] = report ? 1 : 0;
        state.counters["clean_exit"] = rc == 0 ? 1 : 0;
        std::printf("%s", out.c_str());
    }
}
BENCHMARK(BM_HostileSoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
