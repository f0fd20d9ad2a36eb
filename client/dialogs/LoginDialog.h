// The log-on dialog, the first window a player sees: player name and password, single player or
// multiplayer, the game server's address and port. It remembers the name, the password (only
// ever in its protected form, DataProtector) and the eight servers used last under
// "SOFTWARE\Quorlane\Orrindel", opens the server finder's web page, and opens the connection
// before it closes: IDOK once the connection is open, IDCANCEL otherwise.
//
// The password is never logged, never written in clear text, and a stored one goes when the
// player logs on with "Save User Information" unticked. A clear-text password an earlier version
// left is read once and stored protected at once.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/dialogs/DialogFrame.h"

class DataProtector;

// The name of the account the client runs under: its full name, else its login name.
std::string registeredOwner();

class CDLGLOGIN : public DialogFrame {
public:
    static constexpr int ENTRIES = 10;
    static constexpr const char* KEY = "SOFTWARE\\Quorlane\\Orrindel";
    static constexpr const char* FINDER_ENTRY = "Orrindel Server Finder Web Page";
    static constexpr const char* PUBLIC_ENTRY = "50 Player Quorlane Server";
    static constexpr int PUBLIC_PORT = 4010;

    CDLGLOGIN();
    ~CDLGLOGIN() override;
    static const DialogTemplate& dialogTemplateOf();

    void onOk() override;
    void onCancel() override;
    void onCommand(int id) override;
    void onSelChange(int id) override;

    // The server list: ring markers ("1" on the slot added last), entries and ports.
    std::string serverLast[ENTRIES], serverAdd[ENTRIES], serverPort[ENTRIES];
    // What the log-on passes on (read from or written to the settings last).
    std::string storedPassword, storedUserName;
    // The fields.
    std::string userName, password;
    int saveUserInfo = 0, singlePlayer = 1, multiPlayer = 0;
    std::string serverAddress;
    int port = 3010;

    // Settings: the maker's public game server and its server finder page.
    std::string publicServerAddress = "play.quorlane.example";
    std::string finderPage = "https://quorlane.example/servers/";

    // Opens the connection (address, port, single player): 0 when it is open. connectToServer
    // unless a test replaces it.
    std::function<int(const std::string&, int, bool)> connect;

protected:
    void onInitDialog() override;
    void exchange(bool save) override;
    std::optional<ControlColours> namedColours(int id, ControlKind kind) const override;

private:
    void readSettings();
    void saveSettings();
    void updateServerList();
    // Reads the fields; a port that is no whole number keeps its value (reported when asked).
    void readFields(bool reportBadPort);
    std::unique_ptr<DataProtector> protector_;
};
