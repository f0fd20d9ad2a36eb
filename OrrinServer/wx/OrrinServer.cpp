// The server program: the wx application, its operator questions, the poster through which the
// world and the read thread reach the console, the server core (built at start-up with the
// default settings, so the tables come from the current folder) and the console's main window.
//
// Flags: --debug-commands and --client-editing (both off by default) switch on the operator
// settings of the same names, which no page shows.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "OrrinServer/ConsoleGuiBridge.h"
#include "OrrinServer/wx/ConsoleView.h"
#include "platform/ui/wx/WxGuiPoster.h"
#include "platform/ui/wx/WxOperatorUi.h"
#include "server/world/GameServer.h"

namespace {

class MainFrame : public wxFrame {
public:
    MainFrame(GameServer& world, ConsoleGuiBridge& bridge, const ConsoleSwitches& switches)
        : wxFrame(nullptr, wxID_ANY, "Orrindel Internet Server V1.08", wxDefaultPosition, wxSize(640, 590),
                  wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxCLOSE_BOX) {
        wxStatusBar* bar = CreateStatusBar(4);
        const int widths[] = {-1, 90, 20, 20};
        bar->SetStatusWidths(4, widths);
        bar->SetStatusText("    Default    ", 1);
        SetTitle("Orrindel Internet Server Ver 1.24");
        auto* help = new wxMenu;
        help->Append(wxID_ABOUT, "&About OrrinServer...");
        auto* menus = new wxMenuBar;
        menus->Append(help, "&Help");
        SetMenuBar(menus);
        Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { showAbout(); }, wxID_ABOUT);
        view_ = new ConsoleView(this, world, bridge, switches);
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
            // The world thread ends after its pass, then the read thread, the pump, the workers
            // and the clients; then the window goes.
            view_->close();
            e.Skip();
        });
    }

private:
    void showAbout() {
        wxDialog about(this, wxID_ANY, "About Orrindel Internet Server");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(&about, wxID_ANY, "Orrindel Internet Version 1.22"), 0, wxALL, 12);
        sizer->Add(new wxButton(&about, wxID_OK, "OK"), 0, wxALIGN_CENTER | wxBOTTOM, 12);
        about.SetSizerAndFit(sizer);
        about.ShowModal();
    }

    ConsoleView* view_;
};

class OrrinServerApp : public wxApp {
public:
    // Each switch alone turns it on; followed by 0 or 1 it takes that value, as the server
    // host's flags do.
    bool parseFlags() {
        for (int i = 1; i < argc; ++i) {
            const std::string flag = argv[i].ToStdString();
            int* target = flag == "--debug-commands"   ? &switches_.debugCommands
                          : flag == "--client-editing" ? &switches_.clientEditing
                                                       : nullptr;
            if (!target) {
                std::fprintf(stderr,
                             "OrrinServer: unknown flag %s\n"
                             "usage: OrrinServer [--debug-commands [0|1]] [--client-editing [0|1]]\n",
                             flag.c_str());
                return false;
            }
            *target = 1;
            if (i + 1 < argc && (argv[i + 1] == "0" || argv[i + 1] == "1"))
                *target = argv[++i] == "1" ? 1 : 0;
        }
        return true;
    }

    bool OnInit() override {
        if (!parseFlags()) return false;
        // The program's diagnostics go to two files of the current folder.
        if (!std::freopen("srv.out", "w", stdout) || !std::freopen("srv.err", "w", stderr)) return false;
        setOperatorUi(&operatorUi_);
        poster_ = std::make_unique<WxGuiPoster>();
        bridge_ = std::make_unique<ConsoleGuiBridge>(*poster_);
        world_ = std::make_unique<GameServer>();
        auto* frame = new MainFrame(*world_, *bridge_, switches_);
        frame->Show();
        // SIGINT and SIGTERM close the window as its close box does: the handler only sets a
        // flag, which a timer of the main loop looks at.
        struct sigaction sa {};
        sa.sa_handler = [](int) { stopAsked = 1; };
        sigemptyset(&sa.sa_mask);
        for (int sig : {SIGINT, SIGTERM}) sigaction(sig, &sa, nullptr);
        stopWatch_.Bind(wxEVT_TIMER, [frame](wxTimerEvent&) {
            if (stopAsked) frame->Close();
        });
        stopWatch_.Start(100);
        return true;
    }

    int OnExit() override {
        stopWatch_.Stop();
        // Calls still waiting are dropped with the poster, before the bridge they point at goes.
        poster_.reset();
        bridge_.reset();
        world_.reset();
        setOperatorUi(nullptr);
        return wxApp::OnExit();
    }

private:
    static inline volatile std::sig_atomic_t stopAsked = 0;
    wxTimer stopWatch_;
    ConsoleSwitches switches_;
    WxOperatorUi operatorUi_;
    std::unique_ptr<WxGuiPoster> poster_;
    std::unique_ptr<ConsoleGuiBridge> bridge_;
    std::unique_ptr<GameServer> world_;
};

}  // namespace

wxIMPLEMENT_APP(OrrinServerApp);
