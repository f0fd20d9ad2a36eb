// The console's tab sheet on wx: a child wxNotebook whose pages are ConsolePage panels. Each
// page hears its activation (entering: fields into controls) and its deactivation (leaving:
// controls into fields) as the property pages always did; the first page's first activation is
// made as soon as the sheet stands, since a notebook gives none for the page it starts on.
#pragma once

#include <wx/notebook.h>
#include <wx/panel.h>

#include <string>
#include <vector>

class ConsolePage : public wxPanel {
public:
    ConsolePage(wxWindow* parent, const std::string& caption);
    const std::string& caption() const { return caption_; }

    virtual void onSetActive() {}
    virtual void onKillActive() {}

private:
    std::string caption_;
};

class ConsoleSheet : public wxNotebook {
public:
    explicit ConsoleSheet(wxWindow* parent);
    // Adds the pages as tabs in this order.
    void addPage(ConsolePage* page);
    // The first activation of the selected page; call once, after the pages were added.
    void activateFirst();
    ConsolePage* activePage() const;

private:
    void onChanging(wxBookCtrlEvent& e);
    void onChanged(wxBookCtrlEvent& e);
};
