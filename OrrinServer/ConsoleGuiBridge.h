// The console's side of ServerGuiBridge: the world thread and the read thread call it, it posts
// each call to the user-interface thread and returns at once; there the call reaches the Server
// page (its player and statistics lists), and a notice becomes a message box. No thread but the
// user-interface thread ever touches a window or a page. Texts are copied before the call
// returns, as the caller's buffers are its own.
//
// The poster must drop or run its calls before the bridge goes away (destroy the poster first).
#pragma once

#include <string>

#include "platform/ui/GuiPoster.h"
#include "server/world/ServerGuiBridge.h"

// What the bridge's calls do on the user-interface thread; the Server page implements it.
class ServerPageCalls {
public:
    virtual ~ServerPageCalls() = default;
    virtual void addClientRows(int clientId, const std::string& name, const std::string& address) = 0;
    virtual void removeClientRows(int clientId) = 0;
    virtual void setPing(int clientId, int ms) = 0;
    virtual void sendPlayerCount() = 0;
};

class ConsoleGuiBridge : public ServerGuiBridge {
public:
    explicit ConsoleGuiBridge(GuiPoster& poster, ServerPageCalls* page = nullptr)
        : poster_(poster), page_(page) {}

    // User-interface thread only: where the calls go from now on (null: the list calls do
    // nothing; notices are still shown).
    void setPage(ServerPageCalls* page) { page_ = page; }

    void removeClient(int clientId) override;
    void setPing(int clientId, int ms) override;
    void addClientRows(int clientId, const char* name, const char* address) override;
    void sendPlayerCount() override;
    void showNotice(const char* text, const char* caption) override;

private:
    template <class Call>
    void toPage(Call call);

    GuiPoster& poster_;
    ServerPageCalls* page_;  // read and written on the user-interface thread only
};
