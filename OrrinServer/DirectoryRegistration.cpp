/*
 * Asks the operator about registering with the public server directory, and passes the
 * registration record and the player count on to RegServer.
 */
#include "OrrinServer/DirectoryRegistration.h"

#include "platform/ui/OperatorUi.h"
#include "server/net/RegServer.h"
#include "server/world/GameServer.h"

DirectoryRegistration::DirectoryRegistration(GameServer& world, RegServer& directory)
    : world_(world), directory_(directory) {}

void DirectoryRegistration::onRegServer() {
    // The reset comes before the question, so answering No still leaves the old connection
    // forgotten.
    directory_.resetConnection();
    BoxAnswer a = operatorUi().messageBox(
        "Register or refresh this server with the public server directory, so that other players can find it "
        "and "
        "play on it?",
        "Server Register", BoxButtons::YesNo, BoxIcon::Question);
    if (a == BoxAnswer::Yes) registerWithDirectory();
}

void DirectoryRegistration::registerWithDirectory() {
    directory_.registerServer(buildRegistration(registrationInfoOf(world_)));
}

void DirectoryRegistration::sendPlayerCount() {
    directory_.sendPlayerCount(world_.playerCount.load());
}
