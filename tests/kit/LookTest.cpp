/*
 * Checks how the kit's labels, tab item, pictures and number display look, from font names down to
 * drawn pixels. The four label classes are run through shared loops by way of a table of
 * factories. The number display is compared with a plain text layer given the same settings, so
 * that only its own offset remains. The last test points the shared main bundle at other folders
 * for the length of one call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "kit/CoreTextViewLabel.h"
#include "kit/CustomTabBarItem.h"
#include "kit/KitInterfaceClasses.h"
#include "kit/TQBoldLabel.h"
#include "kit/TQLightLabel.h"
#include "kit/TQRegularLabel.h"
#include "kit/TQUltraLightLabel.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayer.h"
#include "tests/kit/PixelProbe.h"
#include "tests/support/TestEnv.h"

namespace {

using gfx::Rect;

// One row per label class: the name used in interface files, the font it should end up with, and
// one factory for each constructor. The factories return the base type, so one loop can handle all
// four.
struct LabelClass {
    const char* className;
    const char* typeface;
    std::function<std::shared_ptr<ui::Label>()> plain;
    std::function<std::shared_ptr<ui::Label>(Rect)> withFrame;
};

// Both lambdas capture nothing and name T directly, so a row stays usable for as long as the table
// lives.
template <class T>
LabelClass labelClass(const char* name, const char* typeface) {
    return {name, typeface, [] { return std::make_shared<T>(); }, [](Rect r) { return std::make_shared<T>(r); }};
}

const LabelClass kLabelClasses[] = {
    labelClass<TQUltraLightLabel>("TQUltraLightLabel", "DINNextLTPro-UltraLight"),
    labelClass<TQLightLabel>("TQLightLabel", "DINNextLTPro-Light"),
    labelClass<TQRegularLabel>("TQRegularLabel", "DINNextLTPro-Regular"),
    labelClass<TQBoldLabel>("TQBoldLabel", "DINNextLTPro-Bold"),
};

// The file asks for the system font at 22 points. The label must keep the 22 and swap the typeface
// for its own, so the size comes from the file and the name from the class.
TEST(FontLabels, FromAnInterfaceFileKeepTheSizeAndTakeTheirWeight) {
    // Registration comes before loading because the file refers to the classes only by name.
    registerKitInterfaceClasses();
    for (const auto& c : kLabelClasses) {
        std::string file = std::string(R"({"objects": [{"class": ")") + c.className +
                           R"(", "frame": [0, 0, 200, 30], "font": {"system": 22}, "text": "ÖL"}]})";
        auto objects = ui::InterfaceLoader::loadTextOrThrow(file, "Labels.json", nullptr);
        // Guards the access to the first object below.
        ASSERT_EQ(objects.size(), 1u) << c.className;
        auto label = std::dynamic_pointer_cast<ui::Label>(objects[0]);
        ASSERT_NE(label, nullptr) << c.className;
        ASSERT_NE(label->font(), nullptr) << c.className;
        EXPECT_EQ(label->font()->fontName(), c.typeface);
        EXPECT_EQ(label->font()->pointSize(), 22.0f) << c.className;
        EXPECT_EQ(label->text(), "ÖL");
    }
}

// The two constructors differ on purpose in this check: the plain one applies the class's
// typeface, while the one with a frame leaves the system font in place.
TEST(FontLabels, PlainInitTakesTheWeightAtTheDefaultSizeAndAFrameKeepsTheGivenFont) {
    for (const auto& c : kLabelClasses) {
        auto plain = c.plain();
        ASSERT_NE(plain->font(), nullptr) << c.className;
        EXPECT_EQ(plain->font()->fontName(), c.typeface);
        EXPECT_EQ(plain->font()->pointSize(), gfx::Font::kDefaultLabelSize);

        auto framed = c.withFrame(Rect(0, 0, 50, 20));
        ASSERT_NE(framed->font(), nullptr) << c.className;
        EXPECT_EQ(framed->font()->fontName(), gfx::Font::systemFont()->fontName()) << c.className;
        auto given = gfx::Font::systemFont(30);
        framed->setFont(given);
        // Compares pointers, so a label that replaced the given font with its own weight would
        // fail.
        EXPECT_EQ(framed->font(), given);
    }
}

TEST(TabItem, KeepsWhatItWasMadeWith) {
    std::string title = "Promille";
    auto image = gfx::Image::named("beer");
    auto item = CustomTabBarItem::tabBarItemWithTitleImageSelectedImage(title, image, nullptr);
    // Changing the caller's string afterwards shows that the item holds its own copy of the title.
    title += " ändrad";
    EXPECT_EQ(item->title(), "Promille");
    EXPECT_EQ(item->image(), image);
    // A missing selected image stays null; the normal image is not put in its place.
    EXPECT_EQ(item->selectedImage(), nullptr);
}

// The bottle is the yardstick for size. Each small form is found by adding "_small" to the name
// and must be strictly narrower than its big one.
TEST(DrinkPictures, TheFiveBigOnesShareTheBottlesSizeAndEachHasASmallForm) {
    auto bottle = gfx::Image::named("bottle");
    ASSERT_NE(bottle, nullptr);
    for (const char* name : {"shot", "beer", "wine", "bottle", "drink"}) {
        auto big = gfx::Image::named(name);
        auto small = gfx::Image::named(std::string(name) + "_small");
        ASSERT_TRUE(big && small) << name;
        EXPECT_EQ(big->size(), bottle->size()) << name;
        EXPECT_LT(small->size().width, big->size().width) << name;
    }
    auto grain = gfx::Image::named("Graphics/ViewBackgroundGrain");
    ASSERT_NE(grain, nullptr);
    EXPECT_EQ(grain->size(), (gfx::Size{320, 480}));
}

// ---- The number display

constexpr Rect kDisplayFrame(0, 0, 320, 200);

TEST(NumberDisplay, StartsAsWhiteCentredWrappedZeroAt141PointsFromTheFontFile) {
    auto display = std::make_shared<CoreTextViewLabel>(kDisplayFrame);
    const auto& text = display->textLayer();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->string(), "0.00");
    EXPECT_EQ(text->foregroundColor(), gfx::Color::white(1.0f, 1.0f));
    EXPECT_TRUE(text->isWrapped());
    EXPECT_EQ(text->fontSize(), 141.0f);
    EXPECT_EQ(text->alignmentMode(), ui::TextLayer::AlignmentMode::Center);
    ASSERT_NE(text->font(), nullptr);
    EXPECT_FALSE(text->font()->fileData().empty());  // read from the file, not the catalogue
    // The text layer has to hang directly under the view's own layer in order to be drawn with it.
    EXPECT_EQ(text->superlayer(), display->layer().get());
    EXPECT_EQ(text->frame(), kDisplayFrame);

    // Moving and shrinking the view afterwards must leave the text layer at 320 by 200.
    display->setFrame(Rect(10, 10, 100, 50));
    EXPECT_EQ(text->frame(), kDisplayFrame);  // fixed at creation
}

TEST(NumberDisplay, SetFontReadsTheFileAgainAtTheNewSize) {
    auto display = std::make_shared<CoreTextViewLabel>(kDisplayFrame);
    // Keeping the old font alive also means its address cannot be reused, so the pointer
    // comparison below is reliable.
    auto first = display->textLayer()->font();
    display->setFontTypeSize("DINNextLTPro-UltraLight", "otf", 60);
    EXPECT_EQ(display->textLayer()->fontSize(), 60.0f);
    ASSERT_NE(display->textLayer()->font(), nullptr);
    EXPECT_NE(display->textLayer()->font(), first);
    // Same bytes in a different object: the file was loaded again rather than the first font being
    // resized.
    EXPECT_EQ(display->textLayer()->font()->fileData(), first->fileData());
}

// Both layers are drawn separately and the bounds of their ink compared. Top and bottom must
// differ by the same amount and left and right not at all, which makes it a pure downward shift
// without scaling or clipping.
TEST(NumberDisplay, DrawsItsTextWhiteAndTenPointsBelowAPlainTextLayer) {
    for (float scale : {1.0f, 2.0f}) {
        auto display = std::make_shared<CoreTextViewLabel>(kDisplayFrame);
        const auto& shifted = display->textLayer();
        auto plain = ui::TextLayer::layer();
        plain->setFrame(kDisplayFrame);
        // Uses the display's own font object, so a difference in ink cannot come from the
        // typeface.
        plain->setFont(shifted->font());
        plain->setString("0.00");
        plain->setWrapped(true);
        plain->setFontSize(141);
        plain->setAlignmentMode(ui::TextLayer::AlignmentMode::Center);

        kittest::Ink displayInk = kittest::inkOf(*display->layer(), kDisplayFrame.size, scale);
        kittest::Ink plainInk = kittest::inkOf(*plain, kDisplayFrame.size, scale);
        ASSERT_TRUE(displayInk.box && plainInk.box) << scale;
        // Ten points are 10 pixels at scale 1 and 20 at scale 2.
        const int drop = static_cast<int>(10 * scale);
        EXPECT_EQ(displayInk.box->top, plainInk.box->top + drop) << scale;
        EXPECT_EQ(displayInk.box->bottom, plainInk.box->bottom + drop) << scale;
        EXPECT_EQ(displayInk.box->left, plainInk.box->left) << scale;
        EXPECT_EQ(displayInk.box->right, plainInk.box->right) << scale;
        // Centred: as much room on the left as on the right.
        const int width = static_cast<int>(kDisplayFrame.width() * scale);
        // The last column is width - 1, so at scale 2 the right margin is 639 minus the right edge
        // of the ink. The margins may differ by two points, 4 pixels at that scale.
        EXPECT_NEAR(displayInk.box->left, width - 1 - displayInk.box->right, 2 * scale) << scale;
        EXPECT_EQ(displayInk.red, 255);
        EXPECT_EQ(displayInk.green, 255);
        EXPECT_EQ(displayInk.blue, 255);
    }
}

// Two ways to fail: a name with no file in the real bundle, and a file that exists but holds plain
// text. Both must end the same way, with no font, no ink and the string untouched.
TEST(NumberDisplay, MissingOrUnreadableFontFileShowsNothingAfterOneLogLine) {
    namespace fs = std::filesystem;
    const fs::path resources = fnd::Bundle::main().resourcesPath();
    const fs::path damaged = test::home() / "damaged-bundle";
    fs::create_directories(damaged / "fonts");
    // The stream is a temporary, so the file is closed and complete at the end of this statement.
    std::ofstream(damaged / "fonts" / "Damaged.otf") << "not a font at all";

    struct Case {
        const char* what;
        fs::path bundle;
        const char* name;
    } cases[] = {
        {"missing", resources, "NoSuchTypeface"},
        {"unreadable", damaged, "Damaged"},
    };
    for (const auto& c : cases) {
        // Built while the real resources are still in place, so it starts with a working font. The
        // null font checked below then shows that a failed load clears the old one.
        auto display = std::make_shared<CoreTextViewLabel>(kDisplayFrame);
        // Starts after the display is built, so only lines logged from here on are counted.
        fnd::LogCapture log;
        fnd::Bundle::main().setResourcesPath(c.bundle);
        display->setFontTypeSize(c.name, "otf", 141);
        // Restored straight after the call, since the main bundle is shared and the next case
        // builds its display from it.
        fnd::Bundle::main().setResourcesPath(resources);
        EXPECT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_EQ(display->textLayer()->font(), nullptr) << c.what;
        EXPECT_EQ(display->textLayer()->string(), "0.00") << c.what;
        // The string is still "0.00", so the empty drawing comes from the lack of a font and not
        // from a lack of text.
        EXPECT_FALSE(kittest::inkOf(*display->layer(), kDisplayFrame.size, 2).box) << c.what;
    }
}

}  // namespace
