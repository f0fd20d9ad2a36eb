// The thirteen options and the stored dialog positions, in the settings store.
#include <algorithm>
#include <cstring>

#include "OrrinClient/CRegKey.h"
#include "OrrinClient/ClientGlobals.h"

namespace {

const char OPTIONS_KEY[] = "SOFTWARE\\Quorlane\\Orrindel\\Options";

// One table drives both saving and loading, so the two cannot disagree about a value. The names
// are the stored format and differ from the members in places: ForeGroundOn holds soundOn and
// SoundLevelStream holds musicLevel. Renaming one would orphan the values already saved under it.
struct Option {
    const char* name;
    int ClientGlobals::*member;
};
// Writing order.
const Option OPTIONS[] = {
    {"AutoSaveOn", &ClientGlobals::autoSaveOn},   {"AutoSaveTime", &ClientGlobals::autoSaveTime},
    {"ForeGroundOn", &ClientGlobals::soundOn},    {"BackGroundOn", &ClientGlobals::musicOn},
    {"SoundLevel", &ClientGlobals::soundLevel},   {"SoundLevelStream", &ClientGlobals::musicLevel},
    {"ShowPK", &ClientGlobals::showPK},           {"ShowMon", &ClientGlobals::showMon},
    {"ShowManaWin", &ClientGlobals::showManaWin}, {"ChatKey", &ClientGlobals::chatKey},
    {"ShowMapName", &ClientGlobals::showMapName}, {"ShowPeace", &ClientGlobals::showPeace},
    {"ShowChar", &ClientGlobals::showChar},
};

std::string dialogKey(int dialog) {
    return "SOFTWARE\\Quorlane\\Orrindel\\Dialogs\\Dialog" + std::to_string(dialog);
}

}  // namespace

void ClientGlobals::saveOptions() {
    CRegKey key;
    if (key.create(ConfigRoot::LocalMachine, OPTIONS_KEY) != REG_OK) return;
    for (const Option& o : OPTIONS) key.setDword(o.name, this->*o.member);
}

void ClientGlobals::loadOptions() {
    CRegKey key;
    if (key.create(ConfigRoot::LocalMachine, OPTIONS_KEY) != REG_OK) return;
    int probe = 0;
    // AutoSaveOn is the first value saveOptions writes, so its absence is taken to mean that no
    // options were stored, and the members keep their current values.
    if (key.queryDword("AutoSaveOn", probe) != REG_OK) return;
    for (const Option& o : OPTIONS) key.queryDword(o.name, this->*o.member);
    // The options dialog never offers more; a larger value would overflow the timer's period.
    autoSaveTime = std::clamp(autoSaveTime, 0, AUTO_SAVE_MAX_MINUTES);
}

void ClientGlobals::saveDialogPosition(int dialog, const DialogRect& rect) {
    CRegKey key;
    if (key.create(ConfigRoot::LocalMachine, dialogKey(dialog).c_str()) != REG_OK) return;
    key.setDword("Left", rect.left);
    key.setDword("Top", rect.top);
    key.setDword("Right", rect.right);
    key.setDword("Bottom", rect.bottom);
    // The save time travels under the key of whichever dialog is saved, and loadDialogPosition
    // hands it back to dlgGameInfo. Without that window an empty text is stored.
    key.setString("DateTime", dlgGameInfo ? dlgGameInfo->saveTime.c_str() : "");
}

std::unique_ptr<DialogRect> ClientGlobals::loadDialogPosition(int dialog) {
    auto rect = std::make_unique<DialogRect>();
    CRegKey key;
    int top = 0;
    if (key.create(ConfigRoot::LocalMachine, dialogKey(dialog).c_str()) != REG_OK ||
        key.queryDword("Top", top) != REG_OK) {
        // The result is never null; callers recognise a missing position by this mark in left and
        // top. Top alone decides whether a position counts as stored.
        rect->left = rect->top = NO_STORED_POSITION;
        return rect;
    }
    key.queryDword("Left", rect->left);
    key.queryDword("Top", rect->top);
    key.queryDword("Right", rect->right);
    key.queryDword("Bottom", rect->bottom);
    // The time is stored up to 200 characters; the window keeps 127 of them.
    char text[256] = {};
    // One byte is held back so that the zero-filled buffer still ends in a terminator when the
    // stored data fills the rest.
    int size = sizeof text - 1;
    if (dlgGameInfo && key.queryBinary("DateTime", text, size) == REG_OK)
        dlgGameInfo->setSaveTime(std::string(text, strnlen(text, static_cast<size_t>(size))));
    return rect;
}

WindowPlace ClientGlobals::centerWindow(int ownerLeft, int ownerTop, int clientWidth, int clientHeight,
                                        const FrameMetrics& m) {
    WindowPlace p;
    // The owner's area is taken as 640 by 480, and the window sits 40 pixels left of its centre.
    // With the owner at 100, 50 and a client area of 200 by 100, x is 100 + 320 - 100 - 40 = 280
    // and y is 50 + 240 - 50 = 240. The frame and caption enlarge the size but do not shift the
    // position.
    p.x = ownerLeft + 320 - clientWidth / 2 - 40;
    p.y = ownerTop + 240 - clientHeight / 2;
    p.width = clientWidth + 2 * m.dialogFrameWidth;
    p.height = clientHeight + m.captionHeight + 2 * m.dialogFrameHeight;
    return p;
}
