/*
 * Turns the notebook's tab changes into page calls: the page being left gets onKillActive, then
 * the page entered gets onSetActive, so the first can store its fields before the second reads
 * them. The casts hold because addPage accepts only a ConsolePage.
 */
#include "OrrinServer/wx/ConsoleSheet.h"

#include "platform/ui/wx/WxControls.h"

ConsolePage::ConsolePage(wxWindow* parent, const std::string& caption) : wxPanel(parent), caption_(caption) {}

ConsoleSheet::ConsoleSheet(wxWindow* parent) : wxNotebook(parent, wxID_ANY) {
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &ConsoleSheet::onChanging, this);
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &ConsoleSheet::onChanged, this);
}

void ConsoleSheet::addPage(ConsolePage* page) {
    // Only the first page is added as selected; later ones leave the selection alone.
    AddPage(page, toWx(page->caption()), GetPageCount() == 0);
}

void ConsoleSheet::activateFirst() {
    if (ConsolePage* p = activePage()) p->onSetActive();
}

ConsolePage* ConsoleSheet::activePage() const {
    const int n = GetSelection();
    return n == wxNOT_FOUND ? nullptr : static_cast<ConsolePage*>(GetPage(static_cast<size_t>(n)));
}

void ConsoleSheet::onChanging(wxBookCtrlEvent& e) {
    const int old = e.GetOldSelection();
    if (old != wxNOT_FOUND) static_cast<ConsolePage*>(GetPage(static_cast<size_t>(old)))->onKillActive();
    e.Skip();
}

void ConsoleSheet::onChanged(wxBookCtrlEvent& e) {
    const int now = e.GetSelection();
    if (now != wxNOT_FOUND) static_cast<ConsolePage*>(GetPage(static_cast<size_t>(now)))->onSetActive();
    e.Skip();
}
