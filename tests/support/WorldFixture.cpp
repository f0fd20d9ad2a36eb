/*
 * Owns the folder, server and world thread of a test and keeps their lifetimes in order. Settings
 * and files are prepared first, then buildServer or the first use of server() constructs the
 * server, and startWorld runs a thread on it. Teardown goes the other way: the thread, the server,
 * the queued time requests and last the folder.
 */
#include "tests/support/WorldFixture.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "qel/foundation/TimeReq.h"
#include "server/world/ConsoleServices.h"
#include "server/world/GameServer.h"
#include "server/world/WorldThread.h"

namespace {

// Real time, whatever clock the test installed: a frozen fake clock must not stop a timeout.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string makeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orrin-world-XXXXXX").string();
    // mkdtemp writes the final name into the string's own buffer, which is why pattern can be
    // returned as the path.
    if (!mkdtemp(pattern.data())) {
        fprintf(stderr, "WorldFixture: cannot create a temporary folder\n");
        abort();
    }
    return pattern;
}

}  // namespace

WorldFixture::WorldFixture() : baseDir_(makeTempFolder()) {
    // Clears requests left in the process-wide queue by an earlier test.
    QEL_TimeReq::resetForTests();
    settings.baseDir = baseDir_;
    settings.gui = &gui;
}

WorldFixture::~WorldFixture() {
    // The world thread works on the server, so it must end before the server is destroyed; the
    // folder goes last because both may use its files.
    stopWorld();
    destroyServer();
    QEL_TimeReq::resetForTests();
    std::error_code ec;
    std::filesystem::remove_all(baseDir_, ec);
}

bool WorldFixture::writeFile(const std::string& relative, const void* bytes, size_t n) {
    std::filesystem::path p = path(relative);
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
    return static_cast<bool>(out);
}

bool WorldFixture::writeFile(const std::string& relative, const std::string& text) {
    return writeFile(relative, text.data(), text.size());
}

std::string WorldFixture::readFile(const std::string& relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

GameServer& WorldFixture::buildServer() {
    stopWorld();
    // The old server is gone before the new one is constructed, so two never exist together.
    // References from an earlier server() call are invalid after this.
    destroyServer();
    server_ = std::make_unique<GameServer>(settings);
    return *server_;
}

GameServer& WorldFixture::server() {
    // Changes to settings made after this first use take effect only through another buildServer
    // call.
    return server_ ? *server_ : buildServer();
}

void WorldFixture::destroyServer() {
    stopWorld();
    server_.reset();
}

void WorldFixture::startWorld() {
    // A second call while a world thread exists does nothing.
    if (world_) return;
    world_ = std::make_unique<WorldThread>(server());
    world_->start();
    waitUntil([this] { return world_->isLooping(); }, 5000);
}

void WorldFixture::stopWorld() {
    // Makes repeated calls harmless, which destroyServer and the destructor rely on.
    if (!world_) return;
    world_->stop();
    world_.reset();
}

bool WorldFixture::runOnWorld(const std::function<void()>& fn, int timeoutMs) {
    return runOnWorldThread(fn, timeoutMs);
}
