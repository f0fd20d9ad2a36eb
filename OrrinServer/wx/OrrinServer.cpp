// The server program: the wx application, its operator questions, the poster through which the
// world and the read thread reach the console, and the console's main window. The window's pages
// come with the console itself; until then the frame is empty.
#include <wx/app.h>
#include <wx/frame.h>

#include <memory>

#include "OrrinServer/ConsoleGuiBridge.h"
#include "platform/ui/wx/WxGuiPoster.h"
#include "platform/ui/wx/WxOperatorUi.h"

namespace {

class OrrinServerApp : public wxApp {
public:
    bool OnInit() override {
        setOperatorUi(&operatorUi_);
        poster_ = std::make_unique<WxGuiPoster>();
        bridge_ = std::make_unique<ConsoleGuiBridge>(*poster_);
        // Sizeable and minimizable, never maximised.
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Orrindel Internet Server Ver 1.24", wxDefaultPosition,
                                  wxSize(640, 590),
                                  wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxCLOSE_BOX);
        frame->Show();
        return true;
    }

    int OnExit() override {
        // Calls still waiting are dropped with the poster, before the bridge they point at goes.
        poster_.reset();
        bridge_.reset();
        setOperatorUi(nullptr);
        return wxApp::OnExit();
    }

private:
    WxOperatorUi operatorUi_;
    std::unique_ptr<WxGuiPoster> poster_;
    std::unique_ptr<ConsoleGuiBridge> bridge_;
};

}  // namespace

wxIMPLEMENT_APP(OrrinServerApp);
