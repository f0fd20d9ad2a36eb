// The world information of a multiplayer server: its name as the title line, the world
// information and the message of the day, and the game master's name, e-mail and web addresses,
// as the last server information and server texts gave them (copied from ClientGlobals, so all
// empty before the first). OK and Enter end with 0, Escape and the close box with 2.
#pragma once

#include <string>

#include "client/dialogs/DialogFrame.h"

class ClientGlobals;

class CDLGWorldInfo : public DialogFrame {
public:
    CDLGWorldInfo();
    static const DialogTemplate& dialogTemplateOf();

    void onOk() override;
    void onCancel() override;
    void onCommand(int id) override;

    // Takes the stored texts, the title line included.
    void fill(const ClientGlobals& g);

    std::string masterLabel = "Game Master", serverName = "Server Name", emailLabel = "Email Address",
                webLabel = "Web page", worldInfoLabel = "World Infomation", motdLabel = "Message Of The Day";
    std::string worldInfo, messageOfTheDay, masterName, email, webAddress;

protected:
    void onInitDialog() override;
    void exchange(bool save) override;
    std::optional<ControlColours> namedColours(int id, ControlKind kind) const override;
};

// Shows the stored world information modally (after the server information, and from the menu).
void showWorldInfo();
