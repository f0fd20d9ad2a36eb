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
    clientGlobals().currentScreenName = name_;
}

void ScrMain::showSelectedSpell(int spell, int kind, int element) {
    spellLine = spell < 0 ? "No Spell Selected" : stringTable().getString(11, spell + 1).getText();
    hubCall("ScrMain.showSelectedSpell " + std::to_string(spell) + " " + std::to_string(kind) + " " +
            std::to_string(element));
}

ScrMain1::ScrMain1() : PlaceholderScreen("ScrMain1") {
    area_ = static_cast<QEL_DrawingArea*>(
        createWidget(WIDGET_DRAWING_AREA, topWidget_,
                     {{ATTR_PARENT_X, 0}, {ATTR_PARENT_Y, 0}, {ATTR_WIDTH, 640}, {ATTR_HEIGHT, 480}}));
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
    clientMap().addMapView(area_);
}

ScrMain1::~ScrMain1() {
    if (ClientMap* map = existingClientMap()) map->forgetArea(area_);
}

void ScrMain1::resize(int cx, int cy) {
    hubCall("ScrMain1.resize " + std::to_string(cx) + " " + std::to_string(cy));
}

namespace {

std::string numbers(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += " " + std::to_string(v);
    return s;
}

}  // namespace

void ScrMain::setFirstHandItem(int picture) {
    firstHandPicture = picture;
    hubCall("ScrMain.setFirstHandItem" + numbers({picture}));
}

void ScrMain::setSecondHandItem(int picture) {
    secondHandPicture = picture;
    hubCall("ScrMain.setSecondHandItem" + numbers({picture}));
}

void ScrMain::setSlotSixPicture(int picture) {
    slotSixPicture = picture;
    hubCall("ScrMain.setSlotSixPicture" + numbers({picture}));
}

void ScrMain::updateGold(int total) {
    gold = total;
    hubCall("ScrMain.updateGold" + numbers({total}));
}

void GoldScreen::setGold(int total) {
    gold = total;
    hubCall(name() + ".setGold" + numbers({total}));
}

void GoldScreen::setRow(int row, int picture, const ClientTreasure& item, const char* line, const char* price,
                        int flag) {
    if (row < 0 || row >= ROWS) return;
    rows[row] = {true, picture, item, line, price, flag};
    hubCall(name() + ".setRow" + numbers({row, picture, flag}));
}

void GoldScreen::clearRows() {
    for (Row& r : rows) r = Row();
    hubCall(name() + ".clearRows");
}

void ScrHero::setSlotGraphic(int slot, int picture) {
    if (slot < 0 || slot >= SLOTS) return;
    pictures[slot] = picture;
    hubCall("ScrHero.setSlotGraphic" + numbers({slot, picture}));
}

void ScrHero::setSlotItem(int slot, const ClientTreasure& item) {
    if (slot < 0 || slot >= SLOTS) return;
    items[slot] = item;
    items[slot].buildTexts();
    if (slot != 4 && slot != 5) return;
    ClientGlobals& g = clientGlobals();
    const int hand = slot - 4;
    if (g.hero) g.hero->activeHand = hand;
    g.outBuffer.putByte(ClientMsgType::SELECT_HAND);
    g.outBuffer.pushInt(slot);
    g.outBuffer.pushInt(hand);
    g.outBuffer.send();
}

void ScrBackpack::setItemGraphic(int slot, int picture, int wearSlot) {
    if (slot < 0 || slot >= SLOTS) return;
    Slot& s = slots[slot];
    s.shapeTable = s.kind == ClientTreasure::KIND_QUEST ? 285 : 190;
    s.picture = picture < 0 ? -1 : picture;
    s.wearSlot = picture < 0 ? 0 : wearSlot;
    hubCall("ScrBackpack.setItemGraphic" + numbers({slot, picture, wearSlot}));
}

void ScrBackpack::setChestItemGraphic(int slot, int picture, int wearSlot) {
    if (slot < 0 || slot >= SLOTS) return;
    Slot& s = chest[slot];
    s.picture = picture < 0 ? -1 : picture;
    s.wearSlot = picture < 0 ? 0 : wearSlot;
    hubCall("ScrBackpack.setChestItemGraphic" + numbers({slot, picture, wearSlot}));
}

void ScrBackpack::emptySlot(int slot) {
    if (slot < 0 || slot >= SLOTS) return;
    setItemGraphic(slot, -1, 0);
    slots[slot].clearSlot();
}

void ScrBackpack::setItemCount(int slot, int count) {
    if (slot < 0 || slot >= SLOTS) return;
    if (count < 1 || count > MAX_GOLD_PILE) {
        emptySlot(slot);
        return;
    }
    slots[slot].amount = count;
    slots[slot].buildTexts();
}

void ScrBackpack::dropItem(int row, int column) {
    if (row < 0 || row >= ROWS || column < 0 || column >= COLUMNS) return;
    int x = 0, y = 0;
    clientMap().getHeroPosition(x, y);
    MsgBuffer& out = clientGlobals().outBuffer;
    out.putByte(ClientMsgType::DROP_ITEM);
    out.pushInt(x);
    out.pushInt(y);
    out.pushInt(1);
    out.pushInt(row * COLUMNS + column);
    out.send();
    hubCall("ScrBackpack.dropItem" + numbers({row, column}));
}

int ScrBackpack::totalGold() const {
    int total = 0;
    for (const Slot& s : slots)
        if (s.picture >= 0 && s.kind == ClientTreasure::KIND_GOLD) total += s.amount;
    return total;
}

void ScrBackpack::addSpell(int itemId, int spell, int element, int manaCost, int kind, int figure1,
                           int figure2) {
    if (static_cast<int>(spellbook.size()) >= SPELLBOOK_SIZE) return;
    spellbook.insert(spellbook.begin(),
                     std::make_unique<ClientGem>(itemId, spell, element, manaCost, kind, figure1, figure2));
    hubCall("ScrBackpack.addSpell" + numbers({spell}));
}

void ScrBackpack::clearSpells() {
    spellbook.clear();
    hubCall("ScrBackpack.clearSpells");
}

void ScrBackpack::removeSpell(int index) {
    if (index < 0 || index >= static_cast<int>(spellbook.size())) return;
    spellbook.erase(spellbook.begin() + index);
    hubCall("ScrBackpack.removeSpell" + numbers({index}));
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

void PlaceholderDialog::runModal() {
    hubCall(name_ + ".runModal");
}

bool ClientWorld::isNearClosedLink(int x, int y) const {
    for (auto [cx, cy] : closedLinkCells)
        if (std::abs(cx - x) <= 1 && std::abs(cy - y) <= 1) return true;
    return false;
}

void ClientWorld::moveHeroTo(int x, int y) {
    hubCall("ClientMap.moveHeroTo " + std::to_string(x) + " " + std::to_string(y));
}
