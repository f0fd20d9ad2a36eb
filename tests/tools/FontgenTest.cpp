// fontgen renders the twelve client fonts; each must load as a QFNT font of its line height.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "qel/graphics/RasterFont.h"
#include "tests/support/TempBase.h"

namespace {

TEST(Fontgen, RendersTheClientFonts) {
    TempBase out;
    // Tests run in <build>/tests; the tool is <build>/tools/fontgen.
    std::string cmd = "../tools/fontgen " + out.path() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    struct Font {
        const char* file;
        int height;
    } fonts[] = {{"tms29.fnt", 29},  {"tms22.fnt", 22},   {"tms15.fnt", 15},   {"tms11.fnt", 11},
                 {"Ncen11.fnt", 11}, {"Ncen15.fnt", 15},  {"Ncen15b.fnt", 15}, {"Ncen13.fnt", 13},
                 {"Ncen22.fnt", 22}, {"Ncen22b.fnt", 22}, {"gothita.fnt", 18}, {"gotheng.fnt", 18}};
    for (const Font& f : fonts) {
        std::unique_ptr<RasterFont> font = RasterFont::loadFile(out.pathOf(f.file));
        ASSERT_TRUE(font) << f.file;
        EXPECT_EQ(font->height(), f.height) << f.file;
        EXPECT_GT(font->textWidth("Orrin"), f.height) << f.file;
    }
}

}  // namespace
