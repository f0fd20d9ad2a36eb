// The thin views of the console's pages and dialogs on wx: controls laid out from a table, and a
// binder that copies a page model's PageControls into them and back, by control id. A control
// event takes the windows into the controls, runs the model's handler and shows the result, with
// each control enabled as the model says. Check boxes reach their handler with the state from
// before the click, as the models expect.
#pragma once

#include <wx/panel.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "OrrinServer/PageControls.h"
#include "OrrinServer/TooltipFile.h"
#include "OrrinServer/wx/ConsoleSheet.h"

class wxListCtrl;

enum class ControlKind { Label, Edit, MultiEdit, ListBox, DropDown, Check, Button, Report, Slider, Group };

struct ControlSpec {
    ControlKind kind;
    int id;  // -1: no id of its own (labels, groups)
    const char* text;
    int x, y, w, h;
    int limit = 0;  // edits: characters accepted (0: any); slider: its maximum
};

// The controls of the table on the parent (ids through wxIdOf).
void buildControls(wxWindow* parent, std::initializer_list<ControlSpec> specs);
// Model to windows: list contents when they changed, selections, texts, check marks and slider
// positions. Windows the parent does not have are skipped.
void pushControls(wxWindow* parent, const PageControls& c);
// Windows to model, for the ids the controls know.
void pullControls(wxWindow* parent, PageControls& c);
// The tips of a tooltip file on the parent's controls; a missing file leaves none.
void applyTooltips(wxWindow* parent, const std::string& file, const std::vector<TooltipKeyword>& keywords);

// A report list view's column: title and width.
struct ReportColumn {
    const char* title;
    int width;
};
// Rows into a report list view (its columns made on first use).
void showReport(wxListCtrl* list, const std::vector<ReportColumn>& columns,
                const std::vector<std::vector<std::string>>& rows);

// Binds one page or dialog's windows to its controls.
class ControlBinder {
public:
    using Handler = std::function<void(PageControls&)>;
    explicit ControlBinder(wxWindow* window) : window_(window) {}

    PageControls& controls() { return controls_; }
    // Which controls the model enables (unset: all).
    std::function<bool(int id)> enabled;
    // After every showing: what the controls do not carry (list views, grids).
    std::function<void()> afterShow;

    // The handler for a button, a list's selection or double click, a slider or a check box
    // (which gets the state before the click).
    void onButton(int id, Handler h);
    void onSelect(int id, Handler h, bool doubleClickToo = false);
    void onSlider(int id, Handler h);
    void onCheck(int id, std::function<void(int id, PageControls&)> h);
    // Runs h between taking the windows in and showing the result.
    void run(const Handler& h);
    void show();

private:
    wxWindow* window_;
    PageControls controls_;
};

// A tab of the sheet with its binder and its model; activation and leaving call the handlers.
class BoundPage : public ConsolePage {
public:
    BoundPage(wxWindow* parent, const std::string& caption) : ConsolePage(parent, caption), binder(this) {}
    void onSetActive() override {
        if (activate) binder.run(activate);
        if (tipKeywords && !tipsRead) applyTooltips(this, tipFile, *tipKeywords);
        tipsRead = true;
    }
    void onKillActive() override {
        if (leave) binder.run(leave);
    }
    ControlBinder binder;
    ControlBinder::Handler activate, leave;
    // The page's tooltip file, read at its first activation.
    std::string tipFile;
    const std::vector<TooltipKeyword>* tipKeywords = nullptr;
    bool tipsRead = false;
};

template <class Model>
class ModelPage : public BoundPage {
public:
    template <class... Args>
    ModelPage(wxWindow* parent, const std::string& caption, Args&&... args)
        : BoundPage(parent, caption), model(std::forward<Args>(args)...) {}
    Model model;
};
