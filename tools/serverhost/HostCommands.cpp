#include "tools/serverhost/HostCommands.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/log/Diag.h"

namespace {

constexpr size_t LINE_MAX_BYTES = 1024;

bool parseId(const std::string& text, int& id) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end) return false;
    id = static_cast<int>(static_cast<unsigned long>(v) & 0xFFFFFFFFul);
    return true;
}

std::string resultText(ServiceResult r, int id) {
    switch (r) {
        case ServiceResult::Done:
            return "done\n";
        case ServiceResult::NoHero:
            return "client " + std::to_string(id) + " plays no hero\n";
        case ServiceResult::Refused:
            return "refused\n";
        case ServiceResult::TimedOut:
            return "the world did not answer in time\n";
    }
    return "\n";
}

}  // namespace

std::string HostCommands::run(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    std::string rest;
    std::getline(in >> std::ws, rest);
    std::ostringstream out;
    if (command.empty()) return "";
    if (command == "help") {
        return "players | chat [[@ID] TEXT] | save ID | kill ID | disconnect ID\n";
    }
    if (command == "players") {
        std::vector<PlayerRow> rows;
        ServiceResult r = services_.playerRows(rows);
        if (r != ServiceResult::Done) return resultText(r, 0);
        out << rows.size() << " clients\n";
        for (const PlayerRow& p : rows) {
            out << p.clientId << ' ' << p.address << " ping " << p.ping;
            if (p.hasHero) {
                out << " \"" << p.name << "\" " << p.className << " BP " << p.bodyPoints << " Exp "
                    << p.experience << " Next " << p.nextLevel << " Kills " << p.kills << " PK "
                    << p.playerKills << " Gold " << p.gold;
            }
            out << '\n';
        }
        return out.str();
    }
    if (command == "chat") {
        if (rest.empty()) {
            std::vector<std::string> lines;
            ServiceResult r = services_.chatLog(lines);
            if (r != ServiceResult::Done) return resultText(r, 0);
            for (const std::string& l : lines) out << l << '\n';
            return out.str();
        }
        int target = -1;
        if (rest[0] == '@') {
            const size_t space = rest.find(' ');
            if (space == std::string::npos || !parseId(rest.substr(1, space - 1), target))
                return "usage: chat @ID TEXT\n";
            rest = rest.substr(space + 1);
        }
        return resultText(services_.gameMasterChat(target, rest), target);
    }
    const struct {
        const char* name;
        CharacterAction action;
    } ACTIONS[] = {{"save", CharacterAction::Save},
                   {"kill", CharacterAction::Kill},
                   {"disconnect", CharacterAction::Disconnect}};
    for (const auto& a : ACTIONS) {
        if (command != a.name) continue;
        int id = 0;
        if (!parseId(rest, id)) return std::string("usage: ") + a.name + " ID\n";
        return resultText(services_.act(id, a.action), id);
    }
    return "unknown command " + command + " (try help)\n";
}

void HostCommands::readStdin(const std::atomic<bool>& stop) {
    std::string pending;
    char buffer[512];
    while (!stop.load()) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int n = ::poll(&p, 1, 200);
        if (n <= 0) continue;
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) return;  // standard input ended: the server runs on until a signal
        pending.append(buffer, static_cast<size_t>(got));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            const std::string answer = run(line);
            if (!answer.empty()) diagOut("%s", answer.c_str());
        }
        if (pending.size() > LINE_MAX_BYTES) {
            diagOut("serverhost: command line longer than %zu bytes ignored\n", LINE_MAX_BYTES);
            pending.clear();
        }
    }
}
