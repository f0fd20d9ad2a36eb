// The console's side of the public server directory: the "Reg Server" button's question and the
// register routine, and the player count sent whenever a client comes or goes. The record is the
// shared builder's (no password, texts cut to what their lengths announce) and the connect
// happens on the directory thread, so the GUI thread never waits for the directory.
#pragma once

class GameServer;
class RegServer;

class DirectoryRegistration {
public:
    DirectoryRegistration(GameServer& world, RegServer& directory);

    // "Reg Server": forgets the connection, then asks; Yes registers.
    void onRegServer();
    // Builds the record from the world's settings and hands it to the directory thread; a
    // failed connect is told to the operator there.
    void registerWithDirectory();
    // When registered, the world's current player count; otherwise nothing.
    void sendPlayerCount();

private:
    GameServer& world_;
    RegServer& directory_;
};
