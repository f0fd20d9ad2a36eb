/*
 * Lets a script drive the trade and stat screens and read back their state. talkToMerchant starts
 * a trade, widgetMiddle turns a widget's name into a point to click, and merchantRowsJson reports
 * the rows. The screens are reached through the client globals, and one that does not exist yields
 * false or empty lists instead of a crash.
 */
#include "client/screens/ScreenScripts.h"

#include "OrrinClient/ClientGlobals.h"
#include "qel/graphics/QEL_Widget.h"
#include "qel/graphics/widgets/QEL_Containers.h"

namespace screen_scripts {

void talkToMerchant(int npc, int x, int y) {
    ClientGlobals& g = clientGlobals();
    // These come before requestStock, which reads the same three globals for its message.
    g.merchantNpc = npc, g.merchantX = x, g.merchantY = y;
    if (g.scrMerchant) g.scrMerchant->setMerchantCell(x, y);
    if (g.scrSell) g.scrSell->requestStock();
}

namespace {
// Halves are whole numbers: a widget at x 10 with width 25 gives 22. On false x and y are left
// untouched.
bool middleOf(const QEL_Widget* w, int& x, int& y) {
    if (!w) return false;
    w->getPosition(x, y);
    x += w->getWidth() / 2;
    y += w->getHeight() / 2;
    return true;
}
}  // namespace

bool widgetMiddle(const std::string& name, int n, int& x, int& y) {
    ClientGlobals& g = clientGlobals();
    if (name == "row") {
        // currentScreenName is set by each trade screen's onActivate. Any name other than ScrSell
        // picks the merchant's screen, even when neither trade screen is showing. The casts give
        // both branches one common pointer type.
        TradeScreen* screen = g.currentScreenName == "ScrSell"
                                  ? static_cast<TradeScreen*>(g.scrSell.get())
                                  : static_cast<TradeScreen*>(g.scrMerchant.get());
        if (!screen || !TradeScreen::inRange(n)) return false;
        int w, h;
        screen->rowBounds(n, x, y, w, h);
        x += w / 2;
        y += h / 2;
        return true;
    }
    if (name == "yes" || name == "no")
        return g.dlgBuy && g.dlgBuy->isUp() &&
               middleOf(name == "yes" ? g.dlgBuy->yesHighlight() : g.dlgBuy->noHighlight(), x, y);
    if (name == "points") return g.scrCharStats && middleOf(g.scrCharStats->pointsFilter(), x, y);
    if (name == "plus" || name == "minus")
        return g.statSkillScr && middleOf(g.statSkillScr->rowButton(n, name == "minus"), x, y);
    if (name == "done") return g.statSkillScr && middleOf(g.statSkillScr->doneButton(), x, y);
    if (name == "switch") {
        const TradeScreen* screen = g.currentScreenName == "ScrSell"
                                        ? static_cast<const TradeScreen*>(g.scrSell.get())
                                        : static_cast<const TradeScreen*>(g.scrMerchant.get());
        return screen && middleOf(screen->switchButton(), x, y);
    }
    if (name == "slot") return g.scrBackpack && middleOf(g.scrBackpack->slotWidget(n), x, y);
    if (name == "use") return g.scrBackpack && middleOf(g.scrBackpack->textButton(0), x, y);
    return false;
}

// Returns members without the enclosing braces, so the caller has to add them. Without a merchant
// screen the first three arrays are empty.
std::string merchantRowsJson() {
    ClientGlobals& g = clientGlobals();
    std::string prices, pending, kinds;
    for (int i = 0; i < TradeScreen::ROWS && g.scrMerchant; ++i) {
        prices +=
            (i ? "," : "") + std::to_string(TradeScreen::priceValue(g.scrMerchant->rowPrice(i).c_str()));
        pending += (i ? "," : "") + std::to_string(g.scrMerchant->isPending(i) ? 1 : 0);
        const size_t k = static_cast<size_t>(i);
        // The stock can be shorter than the rows: with 3 entries, rows 3 to 17 report -1.
        kinds += (i ? "," : "") + std::to_string(k < g.merchantStock.size() ? g.merchantStock[k]->kind : -1);
    }
    // The sell list's shown entries: price, the equipped mark and the kind.
    std::string sell;
    // The list is cut at the number of rows, since entries beyond them have no row to be shown in.
    for (size_t i = 0; i < g.sellList.size() && i < static_cast<size_t>(TradeScreen::ROWS); ++i)
        sell += std::string(i ? "," : "") + "[" + std::to_string(g.sellList[i]->value) + "," +
                std::to_string(g.sellList[i]->marked) + "," + std::to_string(g.sellList[i]->kind) + "]";
    return "\"prices\":[" + prices + "],\"pending\":[" + pending + "],\"kinds\":[" + kinds +
           "],\"sellRows\":[" + sell + "]";
}

}  // namespace screen_scripts
