// Shared by the benchmarks that run the tools as processes of their own: where the tools are,
// starting and stopping them, and the key=value figures of their closing lines.
#pragma once

#include <limits.h>
#include <signal.h>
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

inline std::string selfDir() {
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir(self, n > 0 ? static_cast<size_t>(n) : 0);
    return dir.substr(0, dir.rfind('/'));
}

inline std::string tool(const std::string& name) {
    return selfDir() + "/../tools/" + name;
}

inline bool exists(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

// Starts a program with its output in a file; returns its pid, -1 when it could not start.
inline pid_t spawn(const std::vector<std::string>& args, const std::string& out) {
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
inline std::string run(const std::vector<std::string>& args, int& status) {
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
inline int stop(pid_t pid, int waitMs = 20000) {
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
inline std::map<std::string, double> figures(const std::string& text) {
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

// Waits up to 5 s for text to appear in the log file.
inline bool waitListening(const std::string& log, const char* text) {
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

// A file's whole text, empty when it cannot be read.
inline std::string readText(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}
