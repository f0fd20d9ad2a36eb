/*
 * Sets up a client on generated pictures and turns a test's actions into mouse, key and payload
 * calls on it. The constructor copies the pictures, fonts and colours into the client's base
 * folder, runs the start-up and drops what that sent. Clicks, pointer moves and keys end in
 * settle(), so a test sees the finished result of its input. What the client sends piles up in
 * comm->sent; framesTaken_ marks how far the tests have read, and the frames past it are decoded
 * field by field.
 */
#include "tests/client/screens/FrontScreenFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "client/screens/StartScr.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/NamedColors.h"
#include "qel/graphics/QEL_Widget.h"
#include "qel/graphics/widgets/QEL_Buttons.h"
#include "tests/support/GoldenImage.h"
#include "tools/assetgen/PictureAssets.h"

namespace {
// The tables the front screens draw from: the buttons, the start and credits pages, the slots,
// the creation screen, the two face tables and the class portraits.
constexpr int FRONT_SLOTS[] = {183, 197, 198, 199, 200, 201, 205};

// The filter given to writePictureAssets(). The constructor copies by the same list, so a slot
// added to FRONT_SLOTS is both written and copied.
bool frontSlot(int slot) {
    for (int s : FRONT_SLOTS)
        if (s == slot) return true;
    return false;
}

const char* const FONTS[] = {"tms29.fnt",  "tms22.fnt",   "tms15.fnt",   "tms11.fnt",
                             "Ncen11.fnt", "Ncen15.fnt",  "Ncen15b.fnt", "Ncen13.fnt",
                             "Ncen22.fnt", "Ncen22b.fnt", "gothita.fnt", "gotheng.fnt"};

// Needs four readable bytes at p. They are joined as unsigned values so that a high top byte is
// not shifted into the sign of an int; 2A 01 00 00 gives 298.
int32_t le32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// The messages of one payload by the layouts of the protocol; a message the layouts cannot
// read ends the list with a type -1 entry.
std::vector<FrontMessage> decodeMessages(const std::vector<unsigned char>& p) {
    std::vector<FrontMessage> out;
    size_t at = 0;
    while (at < p.size()) {
        FrontMessage m;
        m.type = p[at++];
        const ClientMsgLayout* layout = clientMsgLayout(m.type);
        if (!layout) {
            out.push_back({-1, "unknown type " + std::to_string(m.type), {}, {}});
            return out;
        }
        m.name = layout->name;
        // One letter of the layout stands for one field: b a single byte, i a four-byte number, s
        // a four-byte count and its characters. A field that would run past the payload fails its
        // size test and lands in the last branch.
        for (const char* f = layout->fields; *f; ++f) {
            if (*f == 'b' && at < p.size()) {
                m.ints.push_back(p[at++]);
            } else if (*f == 'i' && at + 4 <= p.size()) {
                m.ints.push_back(le32(&p[at]));
                at += 4;
            } else if (*f == 's' && at + 4 <= p.size()) {
                const int32_t n = le32(&p[at]);
                at += 4;
                if (n < 1 || at + static_cast<size_t>(n) > p.size()) break;
                // The count includes one closing byte that is left out of the string: a count of 4
                // gives three characters, a count of 1 an empty string.
                m.strings.emplace_back(reinterpret_cast<const char*>(&p[at]), static_cast<size_t>(n - 1));
                at += static_cast<size_t>(n);
            } else {
                out.push_back({-1, m.name + ": a field the test cannot read", {}, {}});
                return out;
            }
        }
        out.push_back(std::move(m));
    }
    return out;
}

void copyFile(const std::string& from, const std::string& to) {
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}
}  // namespace

const std::string& FrontPictures::folder() {
    static TempBase set;
    // Function statics are set up once, in this order, so the folder exists before the pictures go
    // into it. The result is kept, and a failed write is therefore reported on every call and not
    // just the first.
    static bool written = assets::writePictureAssets(set.path(), frontSlot);
    EXPECT_TRUE(written);
    return set.path();
}

// FrontPictures is the first base of FrontScreenFixture, so this runs before ClientFixture's
// constructor; swapping the bases would lose that order.
FrontPictures::FrontPictures() {
    folder();
}

FrontScreenFixture::FrontScreenFixture(bool connected) {
    const std::string& set = folder();
    for (int slot : FRONT_SLOTS) {
        const std::string name = "Pshapes/" + assets::slotDiskName(slot);
        copyFile(set + "/" + name, gfx.base().pathOf(name));
    }
    for (const char* font : FONTS)
        copyFile(set + "/support/" + font, gfx.base().pathOf(std::string("support/") + font));
    // The set's colours (gold among them) in place of the graphics fixture's few.
    copyFile(set + "/support/colors.txt", gfx.base().pathOf("support/colors.txt"));
    // Done ahead of initialUpdate(), so the start-up run already finds the set's colours.
    namedColors().loadFile("support\\colors.txt");
    initialUpdate();
    if (connected) g().connectionState = CONN_ESTABLISHED;
    settle();
    // Drops what the start-up sent, so a test's first takeFrames() or takeMessages() holds only
    // what came after.
    takeFrames();
}

void FrontScreenFixture::showStartButtons() {
    g().startScr->showButtons();
    settle();
}

void FrontScreenFixture::openSlotScreen() {
    g().userName = "ann";
    g().password = "pw";
    showStartButtons();
    click(g().startScr->getEnterButton());
    takeFrames();
}

void FrontScreenFixture::feed(const Payload& p) {
    MsgFields fields;
    g().dispatchPayload(p.bytes.data(), static_cast<int>(p.bytes.size()), fields);
}

std::vector<std::vector<FrontMessage>> FrontScreenFixture::takeFrames() {
    std::vector<std::vector<FrontMessage>> frames;
    // The index lives on between calls and comm->sent is left whole, so a second call without new
    // traffic returns an empty list.
    for (; framesTaken_ < comm->sent.size(); ++framesTaken_) {
        DecodedFrame f = decodeFrame(comm->sent[framesTaken_].frame);
        EXPECT_TRUE(f.ok) << f.error;
        frames.push_back(decodeMessages(f.payload));
    }
    return frames;
}

std::vector<FrontMessage> FrontScreenFixture::takeMessages() {
    std::vector<FrontMessage> out;
    for (std::vector<FrontMessage>& frame : takeFrames()) {
        // A failed count does not stop the loop: the messages of a fuller frame are still all
        // handed on.
        EXPECT_EQ(frame.size(), 1u) << "one message a frame";
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

std::pair<int, int> placeOf(QEL_Widget* widget) {
    int x = 0, y = 0;
    widget->getPosition(x, y);
    return {x, y};
}

// The place is read once, before the press, so press and release hit the same point even if the
// press moves the widget.
void FrontScreenFixture::click(QEL_Widget* widget) {
    auto [x, y] = placeOf(widget);
    view->leftButtonDown(x + 1, y + 1);
    view->leftButtonUp(x + 1, y + 1);
    settle();
}

void FrontScreenFixture::pointAt(QEL_Widget* widget) {
    auto [x, y] = placeOf(widget);
    pointAt(x + 1, y + 1);
}

void FrontScreenFixture::pointAt(int x, int y) {
    view->mouseMove(x, y);
    settle();
}

void FrontScreenFixture::key(int vk) {
    setGraphicsSystem(0);
    graphicsSystemFor(0)->keyDown(vk, 1);
    graphicsSystemFor(0)->keyUp(vk, 1 | (1 << 30));
    settle();
}

std::string FrontScreenFixture::golden(const std::string& name) {
    // Lets pending redraws finish before the comparison; pixel() does not do this and reads the
    // picture as it stands.
    settle();
    return compareWithGolden(name, gfx.render());
}

uint16_t FrontScreenFixture::pixel(int x, int y) {
    return gfx.render().row16(y)[x];
}
