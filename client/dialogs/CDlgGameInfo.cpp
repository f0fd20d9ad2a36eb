#include "client/dialogs/CDlgGameInfo.h"

#include "OrrinClient/ClientGlobals.h"
#include "platform/ui/HostWindow.h"

void CDlgGameInfo::initDialog() {
    ClientGlobals& g = clientGlobals();
    std::unique_ptr<DialogRect> stored = g.loadDialogPosition(POSITION_NUMBER);
    if (stored->left == NO_STORED_POSITION && stored->top == NO_STORED_POSITION) {
        int left = 0, top = 0;
        if (g.mainFrame) g.mainFrame->position(left, top);
        const WindowPlace p = ClientGlobals::centerWindow(left, top, CLIENT_WIDTH, CLIENT_HEIGHT);
        windowRect = {p.x, p.y, p.x + p.width, p.y + p.height};
    } else {
        windowRect = *stored;
    }
    ++revision;
}

void CDlgGameInfo::refresh() {
    if (isOpen()) ++revision;
}

void CDlgGameInfo::saveToRegistry() {
    clientGlobals().saveDialogPosition(POSITION_NUMBER, windowRect);
    refresh();
}
