// serverhost: runs the server core without the console, as the console's "Start Server" would,
// from command-line flags. Diagnostics go to standard output. SIGINT or SIGTERM stops the world
// thread and the read thread and deletes the served clients, as the console's closing does.
// With --pipe-fd it serves one client (single player) on an inherited connected socket, with the
// same length prefixes as on TCP, and the end of that socket stops it like SIGTERM.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/log/Diag.h"
#include "qel/foundation/Random.h"
#include "server/heroes/AccountStore.h"
#include "server/net/NetSettings.h"
#include "server/net/RegServer.h"
#include "server/net/SocketServer.h"
#include "server/world/ConsoleServices.h"
#include "server/world/GameServer.h"
#include "server/world/ServerGuiBridge.h"
#include "server/world/ServerSettings.h"
#include "tools/serverhost/HostCommands.h"
#include "tools/serverhost/MessageTrace.h"

namespace {

// Goes to standard error after a mistake in the flags and to standard output when help() asks for
// it.
void usage(FILE* to = stderr) {
    std::fprintf(to,
                 "usage: serverhost [--port N] [--connect-back-port N] [--base DIR] [--players N]\n"
                 "                  [--start-map NAME] [--listen-address A.B.C.D] [--max-lines N]\n"
                 "                  [--client-editing 0|1] [--debug-commands 0|1] [--directory HOST[:PORT]]\n"
                 "                  [--accounts-per-day N] [--pipe-fd N] [--seed N] [--trace FILE]\n"
                 "                  [--server-password TEXT]\n");
}

// Every line may become a session with a connect-back socket: the descriptor limit must hold
// both for the player limit. Raises the soft limit as far as needed (up to the hard limit) and
// says what it could not get; the read thread then caps its lines to what fits.
void raiseDescriptorLimit(int playerLimit) {
    const int lines = effectiveMaxLines(playerLimit, -1);
    // Two descriptors a line, the session's socket and its connect-back socket, plus the reserve:
    // 100 lines need 200 + RESERVED_DESCRIPTORS.
    const long need = 2L * lines + RESERVED_DESCRIPTORS;
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0) {
        diagOut("serverhost: cannot read the descriptor limit: %s\n", std::strerror(errno));
        return;
    }
    // A limit that is already high enough is left alone, so this function never lowers it.
    if (r.rlim_cur != RLIM_INFINITY && static_cast<long>(r.rlim_cur) >= need) return;
    rlimit want = r;
    want.rlim_cur = static_cast<rlim_t>(need);
    // A soft limit above the hard one would be refused as a whole, so ask for the hard limit
    // instead: with a need of 2100 and a hard limit of 1024, 1024 is set and the shortfall is
    // reported below.
    if (r.rlim_max != RLIM_INFINITY && static_cast<long>(r.rlim_max) < need) want.rlim_cur = r.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &want) != 0) {
        diagOut("serverhost: cannot raise the descriptor limit from %ld to %ld: %s\n",
                static_cast<long>(r.rlim_cur), need, std::strerror(errno));
    } else if (static_cast<long>(want.rlim_cur) < need) {
        diagOut(
            "serverhost: %d lines need %ld descriptors but the hard limit is %ld; lines are capped at %d\n",
            lines, need, static_cast<long>(r.rlim_max), effectiveMaxLines(playerLimit, descriptorLimit()));
    }
}

void help() {
    usage(stdout);
    std::fprintf(stdout,
                 "Runs the game server without its console until SIGINT or SIGTERM.\n"
                 "  --port N               listening port for clients (default 3010)\n"
                 "  --connect-back-port N  client port the server connects back to (default 3011)\n"
                 "  --base DIR             base folder with table/ and maps/ (default .)\n"
                 "  --players N            number of players allowed (default 1)\n"
                 "  --start-map NAME       map new heroes start on (default StartMap)\n"
                 "  --listen-address IP    address to listen on (default 0.0.0.0)\n"
                 "  --client-editing 0|1   let clients on this machine build maps and change tables\n"
                 "                         (default 0)\n"
                 "  --accounts-per-day N   accounts one client address may make in 24 hours (default 20)\n"
                 "  --debug-commands 0|1   let clients place their heroes anywhere (default 0)\n"
                 "  --directory HOST[:PORT] register with the server directory at start (port 3015\n"
                 "                         by default)\n"
                 "  --pipe-fd N            serve one client (single player) on the inherited connected\n"
                 "                         socket N instead of listening; its end stops the server\n"
                 "  --seed N               seed every random draw with N (repeatable runs)\n"
                 "  --trace FILE           write a line per received client message to FILE\n"
                 "                         (passwords as ***)\n"
                 "  --server-password TEXT the password clients ask their players for (none by\n"
                 "                         default; every client is sent it with the server's\n"
                 "                         information, so it keeps out no one)\n"
                 "Commands on standard input: players, chat [[@ID] TEXT], save ID, kill ID,\n"
                 "disconnect ID, help.\n"
                 "  --help                 this text\n");
}

// Takes a decimal number only if it fills the whole text and lies in lo..hi, both included. "12x"
// fails because end stops at the x, and an empty text because end has not moved from its start. On
// failure out keeps its former value, so a default survives.
bool parseInt(const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end || end == text || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ServerSettings settings;
    settings.listenPort = 3010;
    NetSettings& net = netSettings();
    AccountSettings accounts;
    std::string directory;
    static const char* const FLAGS[] = {"--port",           "--connect-back-port",
                                        "--base",           "--players",
                                        "--start-map",      "--listen-address",
                                        "--max-lines",      "--accounts-per-day",
                                        "--client-editing", "--debug-commands",
                                        "--directory",      "--pipe-fd",
                                        "--seed",           "--trace",
                                        "--server-password"};
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            help();
            return 0;
        }
        // Looked up before the value is asked for, so an unknown flag at the end of the line is
        // reported as unknown and not as lacking a value. A new flag needs an entry in FLAGS as
        // well as a branch below.
        if (std::find(std::begin(FLAGS), std::end(FLAGS), flag) == std::end(FLAGS)) {
            std::fprintf(stderr, "serverhost: unknown flag %s\n", flag.c_str());
            usage();
            return 2;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "serverhost: %s needs a value\n", flag.c_str());
            usage();
            return 2;
        }
        // The next argument is the value whatever it looks like: in "--port --players 5" the port
        // is given "--players", which parseInt refuses.
        const char* value = argv[++i];
        bool ok = true;
        if (flag == "--port") {
            ok = parseInt(value, 1, 65535, settings.listenPort);
        } else if (flag == "--connect-back-port") {
            ok = parseInt(value, 1, 65535, net.connectBackPort);
        } else if (flag == "--base") {
            settings.baseDir = value;
        } else if (flag == "--players") {
            ok = parseInt(value, 0, 1000000, settings.playerLimit);
        } else if (flag == "--start-map") {
            settings.startMap = value;
        } else if (flag == "--listen-address") {
            net.listenAddress = value;
        } else if (flag == "--max-lines") {
            ok = parseInt(value, 0, 1000000, net.maxLines);
        } else if (flag == "--client-editing") {
            ok = parseInt(value, 0, 1, settings.clientEditing);
        } else if (flag == "--seed") {
            int seed = 0;
            ok = parseInt(value, 0, 2147483647, seed);
            // Takes effect during parsing, and so before the GameServer is built.
            if (ok) QEL_Random::setFixedSeed(static_cast<uint32_t>(seed));
        } else if (flag == "--server-password") {
            settings.serverPassword = value;
        } else if (flag == "--trace") {
            // The file is opened at once, so a path that cannot be written ends the program with 2
            // before the server starts.
            ok = openMessageTrace(value);
        } else if (flag == "--pipe-fd") {
            // F_GETFD fails on a number that is no open descriptor, which catches a socket that
            // was not inherited.
            ok = parseInt(value, 0, 1 << 20, net.pipeFd) && fcntl(net.pipeFd, F_GETFD) != -1;
        } else if (flag == "--accounts-per-day") {
            ok = parseInt(value, 0, 1000000, accounts.accountsPerAddressPerDay);
        } else if (flag == "--debug-commands") {
            ok = parseInt(value, 0, 1, settings.debugCommands);
        } else if (flag == "--directory") {
            // This object only checks the text and is then dropped. The one that registers belongs
            // to the SocketServer, which does not exist yet, so the text is kept in directory
            // until then.
            RegServer check;
            ok = check.setDirectory(value);
            directory = value;
        }
        if (!ok) {
            std::fprintf(stderr, "serverhost: bad value for %s: %s\n", flag.c_str(), value);
            return 2;
        }
    }

    // Has to come before the sockets start, since the read thread caps its lines by the descriptor
    // limit it finds.
    raiseDescriptorLimit(settings.playerLimit);
    resetAccountStore(accounts);

    // The signals are taken by this thread alone: block them before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the mask of the thread that starts them. A blocked signal stays pending
    // until sigwait below takes it; a thread with SIGTERM unblocked would let the default action
    // end the process without any of the shutdown steps.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Declared before the server, which is given its address, so that it is destroyed after it.
    LoggingGuiBridge logging;
    settings.gui = &logging;
    GameServer server(settings);
    int rc = 0;
    {
        // The sockets refer to the server and gui refers to both the sockets' directory and
        // logging, so they live in an inner block that ends before the server does.
        SocketServer sockets(server);
        // The player count also goes to the directory once the server is registered there.
        DirectoryCountBridge gui(logging, sockets.directory());
        server.gui = &gui;
        // The client's end of the pipe going stops the server as SIGTERM does.
        if (net.pipeFd >= 0) sockets.onPipeClosed = [] { kill(getpid(), SIGTERM); };
        sockets.init();
        sockets.start();
        // A negative answer skips the commands and the wait for a signal, but the shutdown below
        // still runs and the program returns 1.
        if (sockets.waitUntilListening(5000) < 0) {
            diagOut("serverhost: the read thread does not listen on port %d\n", settings.listenPort);
            rc = 1;
        } else {
            // Registered only after listening has succeeded, so a server that failed to start is
            // not announced.
            if (!directory.empty()) {
                sockets.directory().setDirectory(directory);
                sockets.directory().registerServer(buildRegistration(registrationInfoOf(server)));
            }
            ConsoleServices services(server);
            HostCommands commands(services);
            std::atomic<bool> stopCommands{false};
            // The thread uses commands and stopCommands by reference, so it must be joined before
            // this block ends.
            std::thread reader([&] { commands.readStdin(stopCommands); });
            int sig = 0;
            // The main thread spends the server's whole run here. The end of standard input ends
            // the reader alone, so the host keeps running with its input closed.
            sigwait(&stopSignals, &sig);
            diagOut("serverhost: got %s, stopping\n", sig == SIGINT ? "SIGINT" : "SIGTERM");
            // Set before the join: the reader looks at it between short waits, and without it the
            // join would last until standard input ended.
            stopCommands = true;
            reader.join();
        }
        sockets.shutdown();
        // gui is destroyed at the end of this block while the server lives until main returns;
        // without this line the server would keep a pointer to a dead object.
        server.gui = &logging;
    }
    // After the sockets' shutdown, so that messages received until then still reach the trace.
    closeMessageTrace();
    diagOut("serverhost: stopped\n");
    return rc;
}
