/*
 * Shows map, position and save time in a window that reopens where it was left, and builds the two
 * picture-only help windows. refresh() pushes the members into the controls, while
 * saveToRegistry() first reads controls and screen position, then stores them and pushes again.
 * destroyWindow() must save before the base class closes the window, as the position comes from
 * the live view.
 */
#include "client/dialogs/CDlgGameInfo.h"

#include "OrrinClient/ClientGlobals.h"
#include "platform/ui/HostWindow.h"

const DialogTemplate& CDlgGameInfo::dialogTemplateOf() {
    using namespace ctl_style;
    static const DialogTemplate t = {
        178,
        "Game Info",
        183,
        110,
        {"MS Sans Serif", 8},
        168,
        true,
        dlg_colours::SLATE,
        ColourScheme::InkClearEdits,
        {},
        {{"Book Antiqua", 11, true}},
        Placement::Stored,
        nullptr,
        {},
        {{1023, ControlType::Label, "Current Map Name", 8, 6, 167, 11, 0, 0},
         {MAP_EDIT, ControlType::Edit, "", 8, 18, 167, 14, READ_ONLY | BORDER, 0},
         {1024, ControlType::Label, "Map X", 8, 38, 80, 11, 0, 0},
         {X_EDIT, ControlType::Edit, "", 8, 50, 80, 14, READ_ONLY | BORDER, 0},
         {1025, ControlType::Label, "Map Y", 95, 38, 80, 11, 0, 0},
         {Y_EDIT, ControlType::Edit, "", 95, 50, 80, 14, READ_ONLY | BORDER, 0},
         {1026, ControlType::Label, "Save Character Date and Time", 8, 70, 167, 11, 0, 0},
         {TIME_EDIT, ControlType::Edit, "", 8, 82, 167, 14, READ_ONLY | BORDER, 0}},
    };
    return t;
}

CDlgGameInfo::CDlgGameInfo() : DialogFrame(dialogTemplateOf()) {}

void CDlgGameInfo::onInitDialog() {
    ClientGlobals& g = clientGlobals();
    std::unique_ptr<DialogRect> stored = g.loadDialogPosition(POSITION_NUMBER);
    const DialogTemplate& t = dialogTemplate();
    // Both edges must hold the marker; a window with just one edge at that value still counts as
    // stored.
    if (stored->left == NO_STORED_POSITION && stored->top == NO_STORED_POSITION) {
        int left = 0, top = 0;
        if (g.mainFrame) g.mainFrame->clientOrigin(left, top);
        const WindowPlace p = ClientGlobals::centerWindow(left, top, t.widthPixels(), t.heightPixels());
        // windowRect keeps edges while setPlacement() takes a size: left 100 with width 300 gives
        // a right edge of 400.
        windowRect = {p.x, p.y, p.x + t.widthPixels(), p.y + t.heightPixels()};
        setPlacement({p.x, p.y, t.widthPixels(), t.heightPixels()});
    } else {
        windowRect = *stored;
        // Only the corner comes from the store; the size is always the template's.
        setPlacement({stored->left, stored->top, t.widthPixels(), t.heightPixels()});
    }
    ++revision;
}

void CDlgGameInfo::exchange(bool save) {
    exchangeText(save, MAP_EDIT, mapName);
    exchangeInt(save, X_EDIT, mapX);
    exchangeInt(save, Y_EDIT, mapY);
    exchangeText(save, TIME_EDIT, saveTime);
    // Runs the text through the length limit, so 130 characters are cut to the first 127.
    if (save) setSaveTime(saveTime);
}

void CDlgGameInfo::refresh() {
    if (!isOpen()) return;
    ++revision;
    updateData(false);
}

void CDlgGameInfo::saveToRegistry() {
    if (isOpen()) updateData(true);
    // Where the player has put the window.
    if (DialogView* v = view())
        if (auto r = v->screenRect()) windowRect = {r->x, r->y, r->x + r->width, r->y + r->height};
    clientGlobals().saveDialogPosition(POSITION_NUMBER, windowRect);
    refresh();
}

void CDlgGameInfo::destroyWindow() {
    if (isOpen()) saveToRegistry();
    DialogFrame::destroyWindow();
}

const DialogTemplate& CDLGKeys::dialogTemplateOf(int page) {
    // Both help pages share every setting but picture and caption.
    auto make = [](int picture, const char* caption) {
        return DialogTemplate{
            206,
            caption,
            279,
            151,
            {"MS Sans Serif", 8},
            picture,
            false,
            dlg_colours::PARCHMENT,
            ColourScheme::Dark,
            {},
            {},
            Placement::FrameworkDefault,
            nullptr,
            {},
            {},
        };
    };
    static const DialogTemplate keys = make(KEYS_PICTURE, "Game Key Help");
    static const DialogTemplate icons = make(ICONS_PICTURE, "Game Icon Help");
    // Any page but 1 falls back to the keys. The constructor reduces its argument the same way, so
    // page 5 becomes 0 and the member agrees with the template.
    return page == 1 ? icons : keys;
}

CDLGKeys::CDLGKeys(int p) : DialogFrame(dialogTemplateOf(p)), page(p == 1 ? 1 : 0) {}
