// What the world and the socket code ask of the operator's console: the player lists, the ping
// column, the player count for the server directory and notices to the operator. The console
// implements it; until it exists, and on a server without a display, LoggingGuiBridge writes
// each call as a diagnostic line. Every operation returns at once: a notice never waits for the
// operator, so the world thread can raise one.
#pragma once

class ServerGuiBridge {
public:
    virtual ~ServerGuiBridge() = default;

    // Takes the client's rows out of the player and statistics lists; nothing when it has none.
    // Called from the world thread (a replaced session, the dead sweep), like every call here.
    virtual void removeClient(int clientId) = 0;
    // The heartbeat reply time in the client's Ping column; nothing when it has no row.
    virtual void setPing(int clientId, int ms) = 0;
    // One row keyed by the client id in the player list and one in the statistics list.
    virtual void addClientRows(int clientId, const char* name, const char* address) = 0;
    // Sends the player count to the server directory when the server is registered there: the
    // console reads the live count and hands it to the directory thread (RegServer).
    virtual void sendPlayerCount() = 0;
    // A message box of the console, shown without waiting for it to be closed.
    virtual void showNotice(const char* text, const char* caption) = 0;
};

// Writes every call as a diagnostic line; thread-safe, as the diagnostics are.
class LoggingGuiBridge : public ServerGuiBridge {
public:
    void removeClient(int clientId) override;
    void setPing(int clientId, int ms) override;
    void addClientRows(int clientId, const char* name, const char* address) override;
    void sendPlayerCount() override;
    void showNotice(const char* text, const char* caption) override;
};

// A message box of the server: the text as a diagnostic line on standard output, then the
// notice on the live server's bridge when there is one. Safe from any thread, never blocks.
void notifyOperator(const char* text, const char* caption);
