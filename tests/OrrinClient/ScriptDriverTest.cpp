// The script driver on a headless client: commands from a file, answers as diagnostic lines,
// message boxes answered by the script while the game goes on, and its PNG files.
#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "OrrinClient/ScriptDriver.h"
#include "tests/OrrinClient/ClientFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/DriverControl.h"

namespace {

// Runs the script driver from inside the game's own step: the client tests set the view's stepHook
// to call poll, so commands are only worked on while advance or the start-up runs the client. A
// script file or a control socket is opened first, then the driver is attached to the view, and
// the answers are read back from the captured diagnostics or from the socket's reader. The last
// two tests need no client and check the PNG writer and the JSON escaping on their own.
TEST(ScriptDriverTest, AScriptWaitsDumpsAndAnswersTheRetryQuestion) {
    ClientFixture f;
    const std::string script = f.gfx.base().pathOf("script.txt");
    {
        // The stream lives in its own block so that it is flushed and closed before the driver
        // opens the file.
        std::ofstream out(script);
        out << "wait screen StartScr\n"
               "dump\n"
               "wait message Would you like to retry?\n"
               "answer no\n"
               "wait message Connection Error with Server\n"
               "answer ok\n";
    }
    ScriptDriver driver;
    ASSERT_TRUE(driver.openFile(script));
    // From here the client's message boxes go to the driver, which lets the script's answer lines
    // close them.
    OperatorUi* previous = setOperatorUi(&driver);
    driver.attach(f.view.get());
    f.view->stepHook = [&] { driver.poll(); };
    DiagCapture diag;
    f.initialUpdate();
    // The retry question and the connection error must both come up within this stretch, since
    // nothing polls the driver afterwards.
    f.advance(3100);
    // Put back before the driver, a local object, goes out of scope; otherwise the global would
    // point to a destroyed driver.
    setOperatorUi(previous);
    EXPECT_TRUE(diag.contains("driver: {\"cmd\":\"wait\",\"ok\":true,\"screen\":\"StartScr\"}"))
        << diag.out();
    EXPECT_TRUE(
        diag.contains("\"cmd\":\"dump\",\"ok\":true,\"screen\":\"StartScr\",\"state\":0,\"inGame\":0"))
        << diag.out();
    EXPECT_TRUE(diag.contains("\"caption\":\"Server Connection Error\"")) << diag.out();
    EXPECT_TRUE(f.frame->isDestroyed()) << "No ended the game";
}

// A reader on the control socket that stops waiting for a wait still gets its next commands
// answered, each with its own answer: the given-up wait's late line is passed over.
TEST(ScriptDriverTest, AWaitTheReaderGaveUpOnLetsTheNextCommandsThrough) {
    ClientFixture f;
    const std::string socket = f.gfx.base().pathOf("ctl");
    ScriptDriver driver;
    ASSERT_TRUE(driver.openControl(socket));
    driver.attach(f.view.get());
    f.view->stepHook = [&] { driver.poll(); };
    f.initialUpdate();
    std::string gaveUp, dump, met;
    // Written by the reader thread and read by the loop below, hence atomic. The three strings are
    // plain because they are read only after the join.
    std::atomic<bool> done{false};
    std::thread reader([&] {
        DriverControl control;
        if (control.connect(socket)) {
            // No such screen comes up, so the ask runs out its limit of 300 and returns an empty
            // string while the driver still holds the wait.
            gaveUp = control.ask("wait screen NoSuchScreen", 300);
            dump = control.ask("dump");
            met = control.ask("wait screen StartScr");
        }
        done = true;
    });
    // The main thread has to keep stepping the client, because the reader's asks are answered only
    // by poll. The turn count bounds the loop if the reader does not finish.
    for (int turn = 0; turn < 4000 && !done; ++turn) {
        f.advance(10, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    reader.join();
    EXPECT_EQ(gaveUp, "");
    // With position 0, rfind matches only at the start, so this compares the head of the answer
    // and leaves the rest of the dump open.
    EXPECT_EQ(dump.rfind("{\"cmd\":\"dump\",\"ok\":true,\"screen\":\"StartScr\"", 0), 0u) << dump;
    EXPECT_EQ(met, "{\"cmd\":\"wait\",\"ok\":true,\"screen\":\"StartScr\"}");
}

TEST(ScriptDriverTest, TheDumpListsTheBelongings) {
    ClientFixture f;
    const std::string script = f.gfx.base().pathOf("script.txt");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is opened.
    std::ofstream(script) << "dump\n";
    ScriptDriver driver;
    ASSERT_TRUE(driver.openFile(script));
    driver.attach(f.view.get());
    f.view->stepHook = [&] { driver.poll(); };
    DiagCapture diag;
    f.initialUpdate();
    // The belongings are filled in before the advance below, so that the dump it answers can list
    // them.
    ScrBackpack& pack = *f.g().scrBackpack;
    const int gold[ClientTreasure::RECORD_INTS] = {14, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 250, 0};
    pack.slots[7].setRecord(gold, "");
    pack.setItemGraphic(7, 3, 0);
    f.g().scrHero->setSlotGraphic(4, 12);
    pack.addSpell(40, 2, 1, 5, 13, 0, 0);
    f.advance(200);
    // The gold in slot 7 comes out as type 14 with graphic 3 and amount 250, which is also the
    // gold total. Equipment slot 4 got only a graphic, so its other two numbers are -1. Of the
    // spell's numbers 40, 2, 1, 5, 13 the dump leaves out the 5.
    EXPECT_TRUE(
        diag.contains("\"backpack\":[[7,14,0,3,0,250]],\"equipment\":[[4,-1,-1,12]],\"gold\":250,"
                      "\"spellbook\":[[40,2,1,13]]"))
        << diag.out();
}

TEST(ScriptDriverTest, PngFilesHoldTheRenderedPixels) {
    TempBase base;
    // Two rows of three RGB565 pixels with a stride of four; the fourth value of a row is padding
    // and must not reach the file.
    const uint16_t pixels[] = {0xF800, 0x07E0, 0x001F, 0x0000,   // red, green, blue, (stride)
                               0xFFFF, 0x0000, 0x8410, 0x0000};  // white, black, grey
    const std::string file = base.pathOf("shot.png");
    ASSERT_TRUE(writePng565(file, pixels, 3, 2, 4));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str()));
    // Set before the size is computed and the pixels are read: libpng converts to this format, and
    // the buffer becomes 3 x 2 x 3 = 18 bytes.
    image.format = PNG_FORMAT_RGB;
    ASSERT_EQ(image.width, 3u);
    ASSERT_EQ(image.height, 2u);
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    // Five and six bit channels are widened by repeating their top bits. Grey 0x8410 has red 16,
    // giving 128 + 4 = 132, and green 32, giving 128 + 2 = 130.
    EXPECT_EQ(rgb,
              (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 132, 130, 132}));
}

TEST(ScriptDriverTest, JsonTextsAreEscaped) {
    EXPECT_EQ(ScriptDriver::jsonString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\u000ad\\u0001\"");
}

}  // namespace
