/*
 * Lets a script drive the client in place of a user: text commands come in line by line from a
 * file or from a connection on a local stream socket, and a finished command gives one line of
 * JSON. poll waits for input, readLines splits it into lines_, and execute runs the command at the
 * front; one that cannot run yet goes back there, so order is kept. messageBox stands in for a
 * modal box and keeps polling until answer_ is set, so poll and execute can be entered again from
 * inside a running command. The JSON helpers build fragments without outer braces, which execute
 * joins into replies.
 */
#include "OrrinClient/ScriptDriver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "OrrinClient/CharacterSlots.h"
#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/ClientView.h"
#include "client/dialogs/InformationDialog.h"
#include "client/dialogs/QuestGoldDialogs.h"
#include "client/screens/ScreenScripts.h"
#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "client/view/NPCSprite.h"
#include "platform/log/Diag.h"
#include "platform/ui/HostWindow.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/Surface.h"
#include "qel/graphics/widgets/QEL_Buttons.h"
#include "qel/graphics/widgets/QEL_DrawingArea.h"
#include "qel/graphics/widgets/QEL_LineEdit.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "qel/graphics/map/QEL_MapView.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "qel/foundation/MapNpc.h"

namespace {

// Starts without a comma, because the front command supplies the one before it. Missing screens
// still give their first keys: no start screen gives a null enter, no load screen an empty slots
// list. The keys from create to name appear only while scrCharChoice exists, so a reader must not
// count on them.
std::string frontScreensJson(const ClientGlobals& g) {
    std::string json = "\"enter\":";
    if (g.startScr && g.startScr->getEnterButton()) {
        int x = 0, y = 0;
        g.startScr->getEnterButton()->getPosition(x, y);
        json += "[" + std::to_string(x) + "," + std::to_string(y) + "]";
    } else {
        json += "null";
    }
    json += ",\"slots\":[";
    // The null test sits in the loop condition, so a missing load screen ends the loop before s is
    // bound to it.
    for (int i = 0; g.scrCharLoad && i < ScrCharLoad::SLOTS; ++i) {
        const ScrCharLoad& s = *g.scrCharLoad;
        json += std::string(i ? "," : "") + "[" +
                ScriptDriver::jsonString(s.getNameLabel(i)->getText().getText()) + "," +
                ScriptDriver::jsonString(s.getClassLabel(i)->getText().getText()) + "," +
                ScriptDriver::jsonString(s.getLevelLabel(i)->getText().getText()) + "]";
    }
    json += "]";
    // Whether the main view shows the world screen.
    MGL_GraphicsSystem* mainView = isGraphicsLibraryUp() ? graphicsSystemFor(0) : nullptr;
    // Comparing the root widget of view 0 with the top widget of scrMain1 tells whether that
    // screen is the one in the view; that it exists is not enough.
    json += ",\"world\":" +
            std::to_string(mainView && g.scrMain1 &&
                                   mainView->getRootWidget() == g.scrMain1->getDrawingArea()->getTopWidget()
                               ? 1
                               : 0);
    if (const ScrCharChoice* c = g.scrCharChoice.get())
        json += ",\"create\":" + std::to_string(c->getCreateButton() ? 1 : 0) +
                ",\"sex\":" + std::to_string(c->getSex()) +
                ",\"chosenClass\":" + std::to_string(g.slots.chosenClass) +
                ",\"name\":" + ScriptDriver::jsonString(c->getNameField()->getText().getText());
    return json;
}

// Writes a JSON array: 3 and 4 give [3,4], no values give []. The opening bracket already makes
// the length 1, so only a longer string needs a comma before the next value.
std::string ints(std::initializer_list<int> values) {
    std::string s = "[";
    for (int v : values) s += (s.size() > 1 ? "," : "") + std::to_string(v);
    return s + "]";
}

// The hero's belongings as the screens keep them: the filled backpack slots (slot, kind,
// subtype, picture, wear slot, amount), the filled equipment slots (slot, kind, subtype,
// picture), the gold total, the spellbook (item, spell, element, kind), first entry first, and
// the merchant screen's filled rows (row, usable).
std::string belongingsJson(const ClientGlobals& g) {
    // A negative picture marks an empty slot, which is left out. Each kept entry therefore carries
    // its own slot number, since its place in the list says nothing. Without a backpack screen the
    // backpack and spellbook lists stay empty and the gold is 0.
    std::string pack, equipment, book;
    auto add = [](std::string& list, const std::string& entry) { list += (list.empty() ? "" : ",") + entry; };
    if (g.scrBackpack) {
        for (int s = 0; s < ScrBackpack::SLOTS; ++s) {
            const ScrBackpack::Slot& i = g.scrBackpack->slots[s];
            if (i.picture >= 0) add(pack, ints({s, i.kind, i.subtype, i.picture, i.wearSlot, i.amount}));
        }
        for (const auto& gem : g.scrBackpack->spellbook)
            add(book, ints({gem->itemId, gem->spell, gem->element, gem->kind}));
    }
    if (g.scrHero) {
        for (int s = 0; s < ScrHero::SLOTS; ++s) {
            const ClientTreasure& i = g.scrHero->items[s];
            if (i.picture >= 0) add(equipment, ints({s, i.kind, i.subtype, i.picture}));
        }
    }
    std::string merchant;
    if (g.scrMerchant)
        for (int r = 0; r < ScrMerchant::ROWS; ++r)
            if (g.scrMerchant->isFilled(r)) add(merchant, ints({r, g.scrMerchant->isUsable(r) ? 1 : 0}));
    return ",\"backpack\":[" + pack + "],\"equipment\":[" + equipment +
           "],\"gold\":" + std::to_string(g.scrBackpack ? g.scrBackpack->totalGold() : 0) +
           ",\"spellbook\":[" + book + "],\"merchantRows\":[" + merchant + "]";
}

// The quest window (open flag, caption) and the information window (open flag, caption, text).
std::string textWindowsJson(const ClientGlobals& g) {
    // A window that does not exist reads as closed with empty texts. Captions and text are read
    // whether or not the window is open, so a script has to look at the leading flag to know
    // whether they are on show.
    const CDlgQuetAssign* q = g.dlgQuestAssign.get();
    const CdlgInformation* i = g.dlgInformation.get();
    return std::string(",\"questWindow\":[") + (q && q->isOpen() ? "1," : "0,") +
           ScriptDriver::jsonString(q ? q->questCaption : "") + "],\"information\":[" +
           (i && i->isOpen() ? "1," : "0,") + ScriptDriver::jsonString(i ? i->infoCaption : "") + "," +
           ScriptDriver::jsonString(i ? i->infoText : "") + "]";
}

// The control and game-screens windows: open and attached flags, then the screen the second shows.
std::string windowsJson(const ClientGlobals& g) {
    // Each window gives two numbers, so with the page the array has five: a control window open
    // and attached, with no screens window, gives [1,1,0,0,0].
    auto flags = [](const ScreenWindowHost* w) {
        return std::string(w && w->isOpen() ? "1," : "0,") + (w && w->isAttached() ? "1" : "0");
    };
    return ",\"windows\":[" + flags(g.dlgControl.get()) + "," + flags(g.dlgScreens.get()) + "," +
           std::to_string(g.dlgScreens ? g.dlgScreens->page : 0) + "]";
}

// The CRC-32 that PNG uses, taken byte by byte through a table built on the first call. The value
// is inverted on entry and on return, so a result passed back in as crc continues the sum over
// further bytes.
uint32_t crc32Of(const uint8_t* data, size_t n, uint32_t crc = 0) {
    static uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // The lowest bit leaves first, and the polynomial is folded in when that bit was 1.
            // Eight rounds use up one byte, so table[i] holds the whole effect of byte i.
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        made = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Highest byte first, as PNG fields and the zlib checksum need: 0x01020304 is appended as 01 02 03
// 04.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// type must point to at least four characters. The length counts the data alone while the CRC
// covers type and data, so start is taken after the length is written. IEND, with no data, gets
// length 0 and a CRC over its four type bytes.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32Of(out.data() + start, out.size() - start));
}

// Matches whole lower-case words. For another word it sets ok to false and returns Cancel only as
// a filler, so the caller must test ok before using the result.
BoxAnswer answerNamed(const std::string& word, bool& ok) {
    ok = true;
    if (word == "yes") return BoxAnswer::Yes;
    if (word == "no") return BoxAnswer::No;
    if (word == "ok") return BoxAnswer::Ok;
    if (word == "cancel") return BoxAnswer::Cancel;
    if (word == "retry") return BoxAnswer::Retry;
    ok = false;
    return BoxAnswer::Cancel;
}

}  // namespace

// Turns 16-bit 5-6-5 pixels into an 8-bit RGB PNG without compressing them, so no compression
// library is needed. stride is the distance between rows in pixels, not bytes, and may be larger
// than width. False when the file cannot be opened, written in full or closed.
bool writePng565(const std::string& path, const uint16_t* pixels, int width, int height, int stride) {
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * width));
    for (int y = 0; y < height; ++y) {
        // A PNG row starts with its filter type; 0 means that the bytes stand as they are.
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            uint16_t v = pixels[static_cast<size_t>(y) * stride + x];
            uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
            // The top bits are repeated in the empty low ones, so that full intensity stays full:
            // a red of 31 gives 248 | 7 = 255, where the shift alone would stop at 248. A red of
            // 16 gives 128 | 4 = 132 and a green of 32 gives 128 | 2 = 130.
            raw.push_back(static_cast<uint8_t>((r << 3) | (r >> 2)));
            raw.push_back(static_cast<uint8_t>((g << 2) | (g >> 4)));
            raw.push_back(static_cast<uint8_t>((b << 3) | (b >> 2)));
        }
    }
    // A zlib stream of stored blocks.
    std::vector<uint8_t> z = {0x78, 0x01};
    uint32_t a = 1, b = 0;
    // The Adler-32 checksum, taken over the raw bytes and not over the block headers. b adds the a
    // just updated, so the two assignments must keep this order.
    for (uint8_t c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
    // A stored block has a 16-bit length, hence at most 65535 bytes. An 800 by 600 picture has 600
    // * 2401 = 1440600 raw bytes and takes 22 blocks, the last of 64365 bytes. The test for at ==
    // 0 gives even an empty picture the one closing block a stream must have.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        bool last = at + n >= raw.size();
        // The header byte is 1 on the last block only. The length follows, low byte first, and
        // then its complement, which a decoder compares with it.
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n)), z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n)), z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
        at += n;
        if (last) break;
    }
    put32(z, (b << 16) | a);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(width));
    put32(ihdr, static_cast<uint32_t>(height));
    // Eight bits per channel, colour type 2 (RGB without a palette), the standard compression and
    // filter methods, and no interlacing.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose comes first in the test so that the file is closed even after a short write. Its
    // result counts too, because buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// A negative descriptor means not open. Closing a bound socket leaves its name in the file system,
// so the path is removed as well.
ScriptDriver::~ScriptDriver() {
    if (fileFd_ >= 0) ::close(fileFd_);
    if (connFd_ >= 0) ::close(connFd_);
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(socketPath_.c_str());
    }
}

// The descriptor stays open for readLines until the destructor closes it. After a failure fileFd_
// is negative, which poll and readLines take as nothing to read.
bool ScriptDriver::openFile(const std::string& path) {
    fileFd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fileFd_ < 0) diagErr("driver: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    return fileFd_ >= 0;
}

// Makes the socket from which readLines later takes its connection. While listenFd_ is open, poll
// and readLines use the socket and leave a script file aside.
bool ScriptDriver::openControl(const std::string& path) {
    sockaddr_un addr{};
    // The address needs a closing zero. The memcpy below does not copy one, it comes from the
    // zeroed addr, so a path that would fill sun_path completely is refused.
    if (path.size() >= sizeof addr.sun_path) {
        diagErr("driver: socket path too long: %s\n", path.c_str());
        return false;
    }
    struct stat st;
    // A socket name left over from an earlier run would make bind fail. lstat looks at the name
    // itself rather than at a link's target, and only a socket is removed: an ordinary file stays,
    // and bind then reports the error.
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());
    // Non-blocking, so that the accept in readLines returns at once when nobody is connecting and
    // does not hold up the game.
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    // Only this user may drive the client: the socket is made private from the start.
    mode_t previous = ::umask(077);
    bool bound = listenFd_ >= 0 && ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(previous);
    if (!bound || ::listen(listenFd_, 1) != 0) {
        diagErr("driver: cannot listen on %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    socketPath_ = path;
    return true;
}

std::string ScriptDriver::jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Sends to the connected reader or, when there is none, as with a script file, prints to the
// diagnostics. The newline ends the reply for a reader that takes it line by line.
void ScriptDriver::reply(const std::string& json) {
    if (connFd_ >= 0) {
        std::string line = json + "\n";
        size_t at = 0;
        while (at < line.size()) {
            // send may take only part of the line, so at moves on by what was taken. MSG_NOSIGNAL
            // turns a reader that has gone into an error return; without it the signal could end
            // the client.
            ssize_t n = ::send(connFd_, line.data() + at, line.size() - at, MSG_NOSIGNAL);
            if (n > 0) {
                at += static_cast<size_t>(n);
            } else if (n < 0 && errno == EAGAIN) {
                // The connection is non-blocking, so a full send buffer shows as EAGAIN. Waiting
                // up to a second for room avoids a busy loop before the next try.
                pollfd p{connFd_, POLLOUT, 0};
                ::poll(&p, 1, 1000);
            } else {
                break;
            }
        }
    } else {
        diagOut("driver: %s\n", json.c_str());
    }
}

// Takes in what has arrived and queues the complete lines; an unfinished one stays in partial_
// until its newline comes in a later call.
void ScriptDriver::readLines() {
    int fd = fileFd_;
    if (listenFd_ >= 0) {
        // One reader at a time: another connection is accepted only after the present one has
        // closed and connFd_ is -1 again.
        if (connFd_ < 0) connFd_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        fd = connFd_;
    }
    if (fd < 0 || fileEnded_) return;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            partial_.append(buf, static_cast<size_t>(n));
            if (partial_.size() > 65536) partial_.clear();  // no line is this long
            continue;
        }
        if (n == 0) {
            // The end of a script file is final, and the added newline lets a last line without
            // one still count. The end of a connection only frees connFd_, so another reader can
            // connect later.
            if (fd == fileFd_) {
                fileEnded_ = true;
                if (!partial_.empty()) partial_ += '\n';
            } else {
                ::close(connFd_);
                connFd_ = -1;
            }
        }
        // Reached after the end of input and after a read error, which includes the normal case
        // that a non-blocking connection has nothing more for now.
        break;
    }
    size_t nl;
    while ((nl = partial_.find('\n')) != std::string::npos) {
        std::string line = partial_.substr(0, nl);
        partial_.erase(0, nl + 1);
        // Accepts lines ending in carriage return and line feed. Empty lines and those whose first
        // character is # are dropped here and so get no reply.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') lines_.push_back(line);
    }
}

// Runs commands until the queue is empty or the front one has to wait. ms limits only the wait for
// new input, and a command still held in the queue skips that wait.
void ScriptDriver::poll(int ms) {
    if (ms > 0 && lines_.empty()) {
        // Without a reader the listening socket is watched, so a new connection also ends the
        // wait.
        int fd = listenFd_ >= 0 ? (connFd_ >= 0 ? connFd_ : listenFd_) : fileFd_;
        if (fd >= 0 && !fileEnded_) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, ms);
        }
    }
    readLines();
    // A command may open a box whose nested turns read the commands behind it: it leaves the
    // queue before it runs.
    while (!lines_.empty()) {
        std::string line = lines_.front();
        lines_.pop_front();
        if (execute(line)) continue;
        // A reader on the control socket sends its next command only once it has stopped
        // waiting for this one's answer: a wait still not met then is given up, so that the
        // commands behind it are answered.
        if (listenFd_ >= 0 && !lines_.empty() && line.compare(0, 5, "wait ") == 0) {
            reply("{\"cmd\":\"wait\",\"ok\":false,\"error\":\"given up\"}");
            continue;
        }
        // Back to the front, so later commands cannot overtake it. The next poll tries it again
        // from the start; an answer sent before its box opens is held this way.
        lines_.push_front(line);
        break;
    }
}

// Records the box for the wait message command and returns the script's answer. The recorded text
// stays in boxes_ after the box closes.
BoxAnswer ScriptDriver::messageBox(const std::string& text, const std::string& caption, BoxButtons buttons,
                                   BoxIcon) {
    boxes_.push_back({text, caption});
    diagOut("driver: box %s %s\n", jsonString(caption).c_str(), jsonString(text).c_str());
    boxOpen_ = true;
    // Drops the answer to an earlier box, which would otherwise end the loop below at once.
    // boxOpen_ lets the answer command run from here on.
    answer_.reset();
    // The box is modal: the game goes on underneath while the script decides.
    while (!answer_) {
        // With no view, or while shutting down, no game turn is run; the 20 ms poll then keeps the
        // loop from spinning.
        if (view_ && !clientGlobals().shuttingDown)
            view_->nestedStep(20);
        else
            poll(20);
        poll();
        // The script has run out and no socket is open, so no answer can come any more. This and
        // the ending game leave answer_ unset, and passiveAnswer decides by the box's buttons.
        if (fileEnded_ && lines_.empty() && connFd_ < 0 && listenFd_ < 0) break;
        if (clientGlobals().isEnding()) break;
    }
    boxOpen_ = false;
    return answer_ ? *answer_ : passiveAnswer(buttons);
}

// Reports no chosen file at once, so a script is not held up by a file dialog.
std::optional<std::string> ScriptDriver::chooseFile(const FileChoice&) {
    return std::nullopt;
}

namespace {
// The own figure's fine cell, [-1,-1] when it is not placed.
std::string heroCell(ClientMap& map) {
    int col = -1, row = -1;
    if (map.getHeroSprite()) map.getHeroPosition(col, row);
    return ints({col, row});
}

// How the own figure walks: whether it walks, the walk marker's cell,
// a free cell five columns (or rows) off with its pixel on the main view, and the shown map's
// links with their fine centres.
std::string walkFields(const ClientGlobals& g) {
    ClientMap& map = clientMap();
    ClientSprite* hero = map.getHeroSprite();
    // The fragment starts with a comma, so returning nothing here leaves the dump reply valid.
    if (!hero) return "";
    int fc = 0, fr = 0, x = 0, y = 0;
    std::string json = std::string(",\"walking\":") + (hero->isWalking() ? "true" : "false") +
                       ",\"pathLeft\":" + std::to_string(g.heroPath ? g.heroPath->getCount() : 0);
    // The marker and walkCell keys are left out when there is no marker, no free cell or no place
    // for it on the view; a script must test for them.
    if (map.isMarkerPlaced()) json += ",\"marker\":" + ints({g.pathTargetX, g.pathTargetY});
    if (map.freeCellNear(5, fc, fr) && map.cellToView(fc, fr, x, y))
        json += ",\"walkCell\":" + ints({fc, fr, x, y});
    std::string links;
    for (const MapLink& l : map.getMapLinks()) {
        int lx = 0, ly = 0;
        map.linkCentre(l, lx, ly);
        links += std::string(links.empty() ? "" : ",") +
                 "{\"name\":" + ScriptDriver::jsonString(l.name.getText()) + ",\"cell\":" + ints({lx, ly}) +
                 "}";
    }
    return json + ",\"links\":[" + links + "]";
}

// The figures of the shown map other than the own hero: NPCs (name, role, cell, the middle of
// the figure on the main view) and the others (sprite id, cell, middle, dead flag), so that a
// script can click on them wherever they stand.
std::string figuresJson() {
    ClientMap& map = clientMap();
    QEL_IsoMap* iso = map.getIsoMap();
    QEL_MapView* view = map.getActiveView();
    std::string npcs, others;
    if (iso && view) {
        PtrListItem* it = nullptr;
        for (QEL_BaseSprite* s = iso->firstSprite(it); s; s = iso->nextSprite(it)) {
            if (s == map.getHeroSprite()) continue;
            int l = 0, t = 0, r = 0, b = 0, x = 0, y = 0, c = 0, w = 0;
            s->getBounds(l, t, r, b);
            // The bounds are in map coordinates: a figure from 100 to 140 across has its middle at
            // 120, which mapToScreen then turns into the view pixel that a click needs.
            view->mapToScreen((l + r) / 2, (t + b) / 2, x, y);
            map.cellOf(s, c, w);
            // The NPC test comes first, so an NPC sprite is not listed among the others. An NPC
            // without its mapNpc record is skipped, as is a sprite of neither type.
            if (auto* npc = dynamic_cast<NPCSprite*>(s)) {
                if (!npc->mapNpc) continue;
                npcs += std::string(npcs.empty() ? "" : ",") +
                        "{\"name\":" + ScriptDriver::jsonString(npc->mapNpc->getName().getText()) +
                        ",\"role\":" + std::to_string(npc->mapNpc->getRole()) + ",\"cell\":" + ints({c, w}) +
                        ",\"pixel\":" + ints({x, y}) + "}";
            } else if (auto* figure = dynamic_cast<ClientSprite*>(s)) {
                others += std::string(others.empty() ? "" : ",") + "{\"id\":" +
                          std::to_string(figure->getSpriteId()) + ",\"cell\":" + ints({c, w}) +
                          ",\"pixel\":" + ints({x, y}) + ",\"dead\":" + (figure->isDead() ? "1" : "0") +
                          ",\"name\":" + ScriptDriver::jsonString(figure->name.getText()) +
                          ",\"level\":" + std::to_string(figure->level) +
                          ",\"character\":" + std::to_string(figure->getCharacter()) +
                          ",\"body\":" + std::to_string(figure->bodyPoints) + "}";
            }
        }
    }
    return "\"npcs\":[" + npcs + "],\"others\":[" + others + "]";
}

// The objects lying on the shown map: their fine cells and the cells' middles on the main view.
std::string groundObjectsJson() {
    ClientMap& map = clientMap();
    QEL_IsoMap* iso = map.getIsoMap();
    std::string list;
    // The scan covers every fine cell. Without a map the condition fails at once and the list is
    // empty; an object whose cell has no place on the view is left out.
    for (int r = 0; iso && r < iso->getFineRows(); ++r)
        for (int c = 0; c < iso->getFineColumns(); ++c) {
            int x = 0, y = 0;
            if (!map.isGroundObject(c, r) || !map.cellToView(c, r, x, y)) continue;
            list += (list.empty() ? "" : ",") + ints({c, r, x, y});
        }
    return "\"objects\":[" + list + "]";
}

// The backpack's filled slots with their names (slot, kind, name), the hero's quest, kills and
// body points.
std::string backpackItemsJson(const ClientGlobals& g) {
    std::string list;
    for (int s = 0; g.scrBackpack && s < ScrBackpack::SLOTS; ++s) {
        const ScrBackpack::Slot& i = g.scrBackpack->slots[s];
        if (i.picture < 0) continue;
        list += std::string(list.empty() ? "" : ",") + "{\"slot\":" + std::to_string(s) +
                ",\"kind\":" + std::to_string(i.kind) + ",\"name\":" + ScriptDriver::jsonString(i.name.getText()) +
                "}";
    }
    // The kill count is taken from progress[1]. Without a hero the quest number is -1, while kills
    // and body points read 0.
    return "\"items\":[" + list + "],\"questNumber\":" + std::to_string(g.hero ? g.hero->questNumber : -1) +
           ",\"kills\":" + std::to_string(g.hero ? g.hero->progress[1] : 0) +
           ",\"body\":" + std::to_string(g.hero ? g.hero->bodyPoints : 0);
}

// The hero's record and figure for dump.
std::string heroFields(const ClientGlobals& g) {
    // Starts with a comma like the other fragments that dump joins, so an absent hero simply drops
    // out.
    if (!g.hero) return "";
    const ClientHero& h = *g.hero;
    auto list = [](const int* v, int n) {
        std::string out = "[";
        for (int i = 0; i < n; ++i) out += (i ? "," : "") + std::to_string(v[i]);
        return out + "]";
    };
    ClientMap& map = clientMap();
    return ",\"heroClass\":" + std::to_string(h.heroClass) +
           ",\"level\":" + std::to_string(h.stats[ClientHero::LEVEL]) +
           ",\"stats\":" + list(h.stats, ClientHero::STAT_COUNT) +
           ",\"baseStats\":" + list(h.modifiedStats, ClientHero::STAT_COUNT) +
           ",\"skillKeys\":" + list(h.skillKeys, ClientHero::SKILL_SLOTS) +
           ",\"skillLevels\":" + list(h.skillLevels, ClientHero::SKILL_SLOTS) +
           ",\"placed\":" + (map.getHeroSprite() ? "true" : "false") + ",\"heroCell\":" + heroCell(map) +
           ",\"map\":" + ScriptDriver::jsonString(map.getMapName().getText()) + walkFields(g);
}
}  // namespace

// Returns true when the command is finished and its reply sent, also when it failed or is unknown.
// False means not yet: poll keeps the line and runs it again from the start, so a branch must
// return false before it replies or changes anything.
bool ScriptDriver::execute(const std::string& line) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    ClientGlobals& g = clientGlobals();
    const std::string head = "{\"cmd\":" + jsonString(cmd) + ",";
    if (cmd == "wait") {
        std::string what, arg;
        in >> what;
        // The rest of the line is one argument, inner blanks included: wait message not enough
        // gold looks for the text "not enough gold".
        std::getline(in >> std::ws, arg);
        if (what == "message") {
            // Searches from the oldest recorded box and takes the first whose text contains arg,
            // so a box already answered can satisfy the wait. An empty arg matches the first box
            // there is.
            for (const Box& b : boxes_)
                if (b.text.find(arg) != std::string::npos) {
                    reply(head + "\"ok\":true,\"text\":" + jsonString(b.text) +
                          ",\"caption\":" + jsonString(b.caption) + "}");
                    return true;
                }
            return false;
        }
        if (what == "screen") {
            if (g.currentScreenName != arg) return false;
            reply(head + "\"ok\":true,\"screen\":" + jsonString(arg) + "}");
            return true;
        }
        if (what == "placed") {
            if (!clientMap().getHeroSprite()) return false;
            reply(head + "\"ok\":true}");
            return true;
        }
        if (what == "state") {
            // Compared as text, so 3 matches but 03 does not. After a match arg is known to be a
            // plain number and can go into the reply without quotes.
            if (std::to_string(g.connectionState) != arg) return false;
            reply(head + "\"ok\":true,\"state\":" + arg + "}");
            return true;
        }
        reply(head + "\"ok\":false,\"error\":\"unknown wait\"}");
        return true;
    }
    if (cmd == "click" || cmd == "key") {
        if (!view_) return false;
        int a = 0, b = 0;
        std::string side;
        in >> a >> b >> side;
        if (cmd == "click") {
            if (side == "right") {
                view_->rightButtonDown(a, b);
                view_->rightButtonUp(a, b);
            } else {
                view_->leftButtonDown(a, b);
                view_->leftButtonUp(a, b);
            }
        } else {
            view_->keyDown(a, 1);
            view_->keyUp(a, 1 | (1 << 30));
        }
        // Sent after the handlers return. If they open a message box, the replies to commands run
        // inside that box come before this one.
        reply(head + "\"ok\":true}");
        return true;
    }
    if (cmd == "menu") {
        if (!view_) return false;
        int id = 0;
        in >> id;
        view_->command(id);
        reply(head + "\"ok\":true}");
        return true;
    }
    if (cmd == "answer") {
        // Holding the command until a box is open lets a script send the answer ahead of the box.
        if (!boxOpen_) return false;
        std::string word;
        in >> word;
        bool ok;
        BoxAnswer a = answerNamed(word, ok);
        // Setting answer_ ends the loop in messageBox. An unknown word leaves it unset, so the box
        // stays open for another try.
        if (ok) answer_ = a;
        reply(head + (ok ? "\"ok\":true}" : "\"ok\":false,\"error\":\"unknown answer\"}"));
        return true;
    }
    if (cmd == "png") {
        int window = 0;
        std::string file;
        in >> window >> file;
        MGL_GraphicsSystem* gs = isGraphicsLibraryUp() ? graphicsSystemFor(window) : nullptr;
        Surface* render = gs ? gs->getRenderDC() : nullptr;
        bool ok = false;
        // writePng565 reads 16-bit pixels only, so another depth, like a missing surface, gives ok
        // false and no file.
        if (render && render->bitsPerPixel() == 16) {
            int w = render->width(), h = render->height();
            if (HostWindow* host = gs->getWindowHandle()) {
                int cw, ch;
                host->clientSize(cw, ch);
                // The surface can be larger than the window; only the part that fits the client
                // area is saved.
                w = std::min(w, cw), h = std::min(h, ch);
            }
            // The surface gives its row length in bytes and the writer wants pixels: 1600 bytes
            // are 800 pixels.
            ok = writePng565(file, render->row16(0), w, h, render->bytesPerLine() / 2);
        }
        reply(head + "\"ok\":" + (ok ? "true" : "false") + ",\"file\":" + jsonString(file) + "}");
        return true;
    }
    if (cmd == "dump") {
        int ox = 0, oy = 0, mx = 0, my = 0;
        if (view_ && view_->window()) view_->window()->clientOrigin(ox, oy);
        if (isGraphicsLibraryUp()) graphicsSystemFor(0)->getMousePosition(mx, my);
        std::string json =
            head + "\"ok\":true,\"screen\":" + jsonString(g.currentScreenName) +
            ",\"state\":" + std::to_string(g.connectionState) + ",\"inGame\":" + std::to_string(g.inGame) +
            ",\"hero\":" + jsonString(g.hero ? g.hero->name.getText() : "") + heroFields(g) +
            ",\"scroll\":[0,0],\"origin\":[" + std::to_string(ox) + "," + std::to_string(oy) +
            "],\"mouse\":[" + std::to_string(mx) + "," + std::to_string(my) + "]" + belongingsJson(g) +
            windowsJson(g) + textWindowsJson(g);
        // describeHost is optional and returns members without a leading comma, so the comma is
        // added here.
        if (describeHost) json += "," + describeHost();
        reply(json + "}");
        return true;
    }
    if (cmd == "create") {
        int slot = -1, cls = 0, sex = 0;
        std::string name;
        in >> slot >> name >> cls >> sex;
        const bool ok = !in.fail() && slot >= 0 && slot < CharacterSlots::SLOTS;
        // The command names the class before the sex, while the call takes the sex first: create 0
        // Hero 2 1 passes sex 1 and class 2.
        if (ok) sendCreateCharacter(slot, name.c_str(), sex, cls, 0);
        reply(head + (ok ? "\"ok\":true}" : "\"ok\":false,\"error\":\"usage: create slot name class sex\"}"));
        return true;
    }
    if (cmd == "list") {
        sendListCharacters();
        std::string json = head + "\"ok\":true,\"slots\":[";
        const CharacterSlots& s = g.slots;
        for (int i = 0; i < CharacterSlots::SLOTS; ++i)
            json += std::string(i ? "," : "") + "{\"created\":" + std::to_string(s.created[i]) +
                    ",\"name\":" + jsonString(s.names[i].getText()) +
                    ",\"level\":" + std::to_string(s.levels[i]) +
                    ",\"class\":" + std::to_string(s.classes[i]) + "}";
        reply(json + "]}");
        return true;
    }
    if (cmd == "play") {
        int slot = -1;
        in >> slot;
        const bool ok = !in.fail() && slot >= 0 && slot < CharacterSlots::SLOTS;
        if (ok) playCharacter(slot);
        reply(head + (ok ? "\"ok\":true}" : "\"ok\":false,\"error\":\"usage: play slot\"}"));
        return true;
    }
    if (cmd == "merchant") {
        int npc = 0, x = 0, y = 0;
        in >> npc >> x >> y;
        const bool ok = !in.fail();
        if (ok) screen_scripts::talkToMerchant(npc, x, y);
        reply(head + (ok ? "\"ok\":true}" : "\"ok\":false,\"error\":\"usage: merchant npc x y\"}"));
        return true;
    }
    if (cmd == "where") {
        std::string name;
        int n = 0, x = 0, y = 0;
        in >> name >> n;
        // The number after the name may be missing and then reads as 0. The middle comes in client
        // coordinates: 40,25 in a window whose client area starts at 300,200 gives 340,225 as
        // screen. Without a window the origin stays 0,0.
        const bool ok = screen_scripts::widgetMiddle(name, n, x, y);
        // And where that is on the desktop, by the game-screens window's client area.
        int ox = 0, oy = 0;
        if (HostWindow* host = isGraphicsLibraryUp() ? graphicsSystemFor(2)->getWindowHandle() : nullptr)
            host->clientOrigin(ox, oy);
        reply(head + "\"ok\":" + (ok ? "true" : "false") + ",\"x\":" + std::to_string(x) +
              ",\"y\":" + std::to_string(y) + ",\"screen\":[" + std::to_string(ox + x) + "," +
              std::to_string(oy + y) + "]}");
        return true;
    }
    if (cmd == "rows") {
        reply(head + "\"ok\":true," + screen_scripts::merchantRowsJson() + "}");
        return true;
    }
    if (cmd == "front") {
        reply(head + "\"ok\":true," + frontScreensJson(g) + "}");
        return true;
    }
    if (cmd == "match") {
        int window = 0;
        in >> window;
        reply(head + "\"ok\":true,\"mismatches\":" +
              std::to_string(screenMismatches ? screenMismatches(window) : -1) + "}");
        return true;
    }
    if (cmd == "pixel") {
        int c = 0, r = 0, x = 0, y = 0;
        in >> c >> r;
        // A failed conversion gives ok false and also free false, because the cell is then not
        // tested.
        const bool ok = !in.fail() && clientMap().cellToView(c, r, x, y);
        reply(head + "\"ok\":" + (ok ? "true" : "false") + ",\"pixel\":" + ints({x, y}) +
              ",\"free\":" + (ok && clientMap().isFreeCell(c, r) ? "true" : "false") + "}");
        return true;
    }
    if (cmd == "figures") {
        reply(head + "\"ok\":true," + figuresJson() + "}");
        return true;
    }
    if (cmd == "still") {
        clientMap().holdStill();
        reply(head + "\"ok\":true}");
        return true;
    }
    if (cmd == "send") {
        // A message of ints, as a screen would send it.
        int type = -1, v = 0;
        in >> type;
        // The type goes out as one byte, hence the range 0 to 255; nothing is put into the buffer
        // for another value.
        const bool ok = !in.fail() && type >= 0 && type <= 255;
        if (ok) {
            // send 5 10 20 puts the byte 5 and then the ints 10 and 20. Reading stops at the first
            // word that is not a number, and what was read before it is still sent.
            g.outBuffer.putByte(type);
            while (in >> v) g.outBuffer.pushInt(v);
            g.outBuffer.send();
        }
        reply(head + (ok ? "\"ok\":true}" : "\"ok\":false,\"error\":\"usage: send type int...\"}"));
        return true;
    }
    if (cmd == "received") {
        // How many server messages of the named type the client has handled.
        std::string name;
        in >> name;
        const ServerMessageHandlers::Entry* row = nullptr;
        for (const ServerMessageHandlers::Entry& e : ServerMessageHandlers::catalogue())
            if (name == e.name) row = &e;
        // An unknown name is an error and not a count of 0, so a misspelt message does not look
        // like one that has not come yet.
        if (!row) {
            reply(head + "\"ok\":false,\"error\":\"usage: received MESSAGE_NAME\"}");
            return true;
        }
        const uint32_t count = g.handlers ? g.handlers->handledCount(row->type) : 0;
        reply(head + "\"ok\":true,\"count\":" + std::to_string(count) + "}");
        return true;
    }
    if (cmd == "quit") {
        // Answered before endGame, so the reader has its reply before the game starts to end.
        reply(head + "\"ok\":true}");
        g.endGame();
        // Quit can arrive inside a box; setting an answer lets messageBox return and the turns
        // beneath it unwind.
        if (boxOpen_) answer_ = BoxAnswer::Cancel;
        return true;
    }
    if (cmd == "objects") {
        reply(head + "\"ok\":true," + groundObjectsJson() + "}");
        return true;
    }
    if (cmd == "items") {
        reply(head + "\"ok\":true," + backpackItemsJson(g) + "}");
        return true;
    }
    reply(head + "\"ok\":false,\"error\":\"unknown command\"}");
    return true;
}
