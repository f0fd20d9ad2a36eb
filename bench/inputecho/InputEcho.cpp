// A bare wxWidgets window for the input-latency benchmark: it connects to 127.0.0.1:PORT, then
// fills a 640 x 480 window at the screen's corner and writes one byte for each event the
// benchmark sends it by the same road as to the client: 'c' for a left button press, 'k' for a
// key press. Nothing else runs in it, so the time from the event to the byte is what the
// desktop, the toolkit and the socket cost.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/wx.h>

#include <cstdlib>

namespace {

int echoSocket = -1;

void echo(char what) {
    if (echoSocket >= 0 && ::send(echoSocket, &what, 1, MSG_NOSIGNAL) != 1) {
        ::close(echoSocket);
        echoSocket = -1;
        wxTheApp->ExitMainLoop();
    }
}

class EchoPanel : public wxWindow {
public:
    // The events the client's own window takes, with the same styles.
    explicit EchoPanel(wxWindow* parent)
        : wxWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(640, 480), wxWANTS_CHARS | wxBORDER_NONE) {
        SetBackgroundColour(*wxBLACK);
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
            SetFocus();
            echo('c');
        });
        Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& e) {
            echo('k');
            e.Skip();
        });
    }
    bool AcceptsFocus() const override { return true; }
};

class EchoApp : public wxApp {
public:
    bool OnInit() override {
        if (argc < 2) return false;
        const int port = std::atoi(argv[1].c_str());
        echoSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (echoSocket < 0 || ::connect(echoSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return false;
        int one = 1;
        ::setsockopt(echoSocket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Input echo", wxPoint(0, 0), wxDefaultSize);
        auto* panel = new EchoPanel(frame);
        frame->SetClientSize(640, 480);
        frame->Show();
        panel->SetFocus();
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(EchoApp);

int main(int argc, char** argv) {
    return wxEntry(argc, argv);
}
