/*
 * Stands in for screens and dialogs by keeping a little state and noting calls in a shared log.
 * Screens also build a board with their name on it. Dialogs track whether they are open, and a
 * repeated create() or close() changes neither the state nor the log.
 */
#include "OrrinClient/Placeholders.h"

#include <cstdlib>

#include "OrrinClient/ClientGlobals.h"
#include "client/view/ClientMap.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/QEL_Widget.h"
#include "qel/graphics/StringTable.h"
#include "qel/graphics/widgets/QEL_DrawingArea.h"
#include "qel/graphics/widgets/WidgetCodes.h"
#include "qel/graphics/widgets/WidgetFactory.h"

std::vector<std::string>& hubLog() {
    static std::vector<std::string> log;
    return log;
}

void hubCall(const std::string& what) {
    // A long game must not grow the log without bound: the latest calls are the ones looked at.
    std::vector<std::string>& log = hubLog();
    // Half is dropped at once: the call that finds 4096 entries leaves 2049, so the shift of the
    // vector comes once in about two thousand calls.
    if (log.size() >= 4096) log.erase(log.begin(), log.begin() + 2048);
    log.push_back(what);
}

PlaceholderScreen::PlaceholderScreen(const char* name) : name_(name) {
    ClientGlobals& g = clientGlobals();
    topWidget_ = createWidget(WIDGET_BULLETIN_BOARD, nullptr,
                              {{ATTR_WIDTH, 640}, {ATTR_HEIGHT, 480}, {ATTR_BACKGROUND, *g.colDarkSlate}});
    createWidget(WIDGET_TEXT_LABEL, topWidget_,
                 {{ATTR_PARENT_X, 20},
                  {ATTR_PARENT_Y, 20},
                  {ATTR_WIDTH, 600},
                  {ATTR_HEIGHT, 40},
                  {ATTR_LABEL, name_.c_str()},
                  {ATTR_FONT, static_cast<QEL_Font*>(g.fontTms22)},
                  {ATTR_FOREGROUND, *g.colGold},
                  {ATTR_TRANSPARENT, 1}});
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
}

PlaceholderScreen::~PlaceholderScreen() {
    delete topWidget_;
}

void PlaceholderScreen::onActivate() {
    hubCall(name_ + ".activate");
    // Activation also stores the name as the current screen's in the shared state.
    clientGlobals().currentScreenName = name_;
}

bool PlaceholderDialog::create() {
    if (open_) return false;
    open_ = true;
    hubCall(name_ + ".create");
    return true;
}

void PlaceholderDialog::close() {
    if (!open_) return;
    open_ = false;
    hubCall(name_ + ".close");
}

// Leaves open_ alone, so a modal run does not change what isOpen() returns.
void PlaceholderDialog::runModal() {
    hubCall(name_ + ".runModal");
}
