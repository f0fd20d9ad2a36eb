/*
 * Runs helper programs in child processes: toolPath finds one, spawnTool forks and executes it,
 * and waitExit polls for its end and reaps it.
 */
#include "tests/support/ToolProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <thread>

std::string toolPath(const std::string& name) {
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = std::string(self, n > 0 ? static_cast<size_t>(n) : 0);
    // With the test at /b/tests/t, "worldgen" gives /b/tests/../tools/worldgen.
    return dir.substr(0, dir.rfind('/')) + "/../tools/" + name;
}

pid_t spawnTool(const std::vector<std::string>& args, const std::string& outFile) {
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(outFile.c_str(), "w", stdout)) _exit(126);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    return pid;
}

int waitExit(pid_t pid, int timeoutMs) {
    int status = 0;
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    // Collects the killed child so that no zombie remains.
    waitpid(pid, &status, 0);
    return -1;
}
