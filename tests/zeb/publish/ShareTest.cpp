// Rate, share, more apps and the privacy button: the publishing values they need, the
// once-per-version flag, the screenshot file and the publisher's pages.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "support/Files.h"
#include "zeb/platform/ZebText.h"
#include "zeb/publish/ZebCallback.h"
#include "zeb/publish/ZebMoreApps.h"
#include "zeb/publish/ZebShare.h"
#include "zeb/publish/support/PublishFixture.h"
#include "zeb/publish/support/TestPublishValues.h"
#include "zeb/zebos/ZebOs.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

namespace {

// Box titles are recorded as wide strings, so the UTF-8 literals in the expected lists have to be
// converted before they can be compared.
std::wstring w(const char* utf8) { return zeb_utf8ToWchar(utf8); }

class Publishing : public PublishFixture {
protected:
    // Keeps the order in which the boxes were recorded, so comparing the whole list checks their
    // number and sequence as well as their wording.
    std::vector<std::wstring> boxTitles() {
        std::vector<std::wstring> titles;
        for (const ZebOsMsgBoxRecord& box : zeb_osRecordedMsgBoxes()) titles.push_back(box.title);
        return titles;
    }
};

TEST_F(Publishing, RegistrationRunsOnceAndReportsEachEmptyValue) {
    // Replaces the fixture's publishing values with a callback that sets nothing but a share link,
    // and one that is not a Google Play link. Every other value therefore stays empty and has to
    // be reported.
    testPublishValuesSet([] { zeb_set_share_url_android("Blockgrin", "https://example.com/blockgrin"); });
    EXPECT_EQ(zeb_get_app_name(), zeb_utf8ToGbk("游戏名称"));  // the link was refused, the name with it
    EXPECT_EQ(zeb_get_app_url(), zeb_utf8ToGbk("游戏网址"));
    zeb_get_cb_key();
    zeb_shareGetText();
    // Four getters have asked for values by now, yet the callback ran a single time.
    EXPECT_EQ(testPublishValuesCalls(), 1);
    // The order is part of the check: the box for the refused link comes first, then the numbered
    // boxes in rising order, and the share text's own complaint last.
    const std::vector<std::wstring> expected = {
        w("ERROR"), w("需要创建有内容的zeb_callback()函数 1"), w("需要创建有内容的zeb_callback()函数 2"),
        w("需要创建有内容的zeb_callback()函数 4"), w("需要创建有内容的zeb_callback()函数 5"),
        w("please call zeb_set_share_url_android() or zeb_set_share_url_iphone() first.")};
    EXPECT_EQ(boxTitles(), expected);
    EXPECT_EQ(zeb_osRecordedMsgBoxes()[0].text,
              w("Need Google Play URL. Invalid URL: https://example.com/blockgrin"));
    // Asked again only after the titles were compared, so a further box from this call could not
    // upset the expected list.
    EXPECT_EQ(zeb_shareGetText(), "please call first!");
}

TEST_F(Publishing, ShareTextNamesTheStoreAndItsLink) {
    EXPECT_EQ(zeb_shareGetText(),
              "Check out Blockgrin on Google Play! https://play.google.com/store/apps/details?id=com.blockgrin.tiles");
    EXPECT_TRUE(zeb_osRecordedMsgBoxes().empty());
}

TEST_F(Publishing, NeverRateHoldsForThisVersionOnlyAndReachesTheFile) {
    EXPECT_TRUE(zeb_isNeedRate());
    zeb_setNeverRate();
    EXPECT_FALSE(zeb_isNeedRate());
    // Opening the store again from its file shows that zeb_setNeverRate() had already written the
    // flag out, with no separate save by the caller.
    engine::SettingsStore::instance().open(dir_ + "/settings.store");  // read back from disk
    // The key is the app version followed by "NeverRate". Under version 1.1 the flag stored for
    // 1.0 is no longer found, so the prompt is due again.
    EXPECT_TRUE(engine::SettingsStore::instance().getBoolForKey("1.0NeverRate"));
    EXPECT_FALSE(zeb_isNeedRate());
    zeb_osSetAppFacts("com.blockgrin.tiles", "Blockgrin", "1.1");
    EXPECT_TRUE(zeb_isNeedRate());
}

TEST_F(Publishing, RatePromptOffersTheStorePage) {
    zeb_osShowRate();
    ASSERT_EQ(zeb_osRecordedDialogs().size(), 1u);
    const ZebOsDialogRecord& dialog = zeb_osRecordedDialogs()[0];
    EXPECT_EQ(dialog.title, L"Rate Blockgrin");
    // A dialog's answer is a position in this list, so the order matters: the ad policy tests
    // answer 2 to mean "Never".
    EXPECT_EQ(dialog.buttons, (std::vector<std::wstring>{L"Rate now", L"Later", L"Never"}));
    EXPECT_EQ(dialog.url, "https://play.google.com/store/apps/details?id=com.blockgrin.tiles");
    EXPECT_TRUE(zeb_osRecordedOpenedURLs().empty());  // closed without a choice
}

TEST_F(Publishing, PublisherPagesFollowTheTagBetweenDots) {
    struct Case {
        const char* appId;
        const char* moreApps;  // "" : no publisher
    };
    // The tag must stand between two dots, in any letter case: ".TapMint." matches, while in
    // "com.blockgrinx.tiles" an x stands where the closing dot is needed.
    const Case cases[] = {
        {"com.blockgrin.tiles", "https://play.google.com/store/apps/developer?id=Blockgrin+Games"},
        {"COM.TapMint.Piano", "https://play.google.com/store/apps/developer?id=Tapmint"},
        {"com.example.blockgrin", ""},  // the tag at the very end has no dot after it
        {"com.blockgrinx.tiles", ""},
        {"com.unknown.tiles", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appId);
        // All cases run inside one test, so the records are emptied each time; otherwise the
        // counts below would include boxes and pages from earlier cases.
        clearRecords();
        // The app id has to be in place before the callback runs, because the more-apps link made
        // there depends on it.
        zeb_osSetAppFacts(c.appId, "Blockgrin", "1.0");
        testPublishValuesSet(testPublishValuesDefault);
        zeb_call_callback();  // makes the more-apps link first
        EXPECT_EQ(zeb_osGetMoreAppsURL(), c.moreApps);
        zeb_adShowMoreApps();
        zeb_show_privacypolicy();
        if (c.moreApps[0] != '\0') {
            EXPECT_TRUE(zeb_osRecordedMsgBoxes().empty());
            ASSERT_EQ(zeb_osRecordedOpenedURLs().size(), 2u);
            EXPECT_EQ(zeb_osRecordedOpenedURLs()[0], c.moreApps);
            // The second page is the privacy policy. Only its scheme is checked here; the privacy
            // button test compares the full address for one app id.
            EXPECT_EQ(zeb_osRecordedOpenedURLs()[1].find("https://"), 0u);
        } else {
            // Exactly two boxes over the callback and both buttons together, and neither button
            // opens a page.
            EXPECT_EQ(boxTitles(), (std::vector<std::wstring>{L"error", L"Invalid App ID"}));
            EXPECT_EQ(zeb_osRecordedMsgBoxes()[0].text, L"invalid app id, can't get moreapps url");
            EXPECT_TRUE(zeb_osRecordedOpenedURLs().empty());
        }
    }
}

// A drawn frame: the left half red, the right half blue.
class Screenshot : public Publishing {
protected:
    void SetUp() override {
        Publishing::SetUp();
        // A value inherited from the desktop session would take precedence and send the test's
        // screenshots to the user's real pictures folder.
        unsetenv("XDG_PICTURES_DIR");
        renderer_ = engine::Renderer::createOffscreen(360, 640);
        // A fatal failure here ends SetUp and gtest skips the test body, but TearDown still runs,
        // so it has to cope with an empty renderer_.
        ASSERT_TRUE(renderer_);
        renderer_->attachToSceneRunner();
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(engine::Color4B(220, 30, 30, 255), 180, 640));
        engine::LayerColor* right = engine::LayerColor::create(engine::Color4B(30, 30, 220, 255), 180, 640);
        // Two layers of 180 x 640 side by side fill the 360 x 640 frame, so any pixel with x below
        // 180 is red and the others are blue.
        right->setPosition(180, 0);
        scene->addChild(right);
        runner().runScene(scene);
        // One step draws the scene, so a finished frame exists before a test captures it.
        runner().stepFrames(1);
    }
    // Environment variables outlive a test within the process, so both are removed here. The scene
    // runner lets go of the renderer before it is destroyed, and the base fixture is torn down
    // last.
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_PICTURES_DIR");
        engine::SceneRunner::instance().setRenderer(nullptr);
        renderer_.reset();
        Publishing::TearDown();
    }
    std::unique_ptr<engine::Renderer> renderer_;
};

TEST_F(Screenshot, ShareSavesTheFrameAsAPngInThePicturesFolderAndSaysWhere) {
    ::mkdir((dir_ + "/config").c_str(), 0700);
    ::mkdir((dir_ + "/Bilder").c_str(), 0700);
    // The comment line and the quotes around the value are there on purpose: the reader has to
    // skip the one and strip the other.
    test_files::writeAll(dir_ + "/config/user-dirs.dirs", "# user dirs\nXDG_PICTURES_DIR=\"" + dir_ + "/Bilder\"\n");
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);

    zeb_shareScreen();
    const std::string path = zeb_osLastScreenshotPath();
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // file name is left open.
    EXPECT_EQ(path.rfind(dir_ + "/Bilder/screenshot-", 0), 0u) << path;
    engine::Image* image = engine::Image::create();
    ASSERT_TRUE(image->initWithImageFile(path));
    EXPECT_EQ(image->getWidth(), 360);
    EXPECT_EQ(image->getHeight(), 640);
    // The mask drops the alpha byte. Red 220 is 0xDC and sits in the lowest byte, with 30 (0x1E)
    // in the two above it, which gives 0x1E1EDC. Sampling both sides also catches a mirrored
    // picture.
    EXPECT_EQ(image->pixelAt(10, 320) & 0xFFFFFF, 0x1E1EDCu);   // red on the left (r | g << 8 | b << 16)
    EXPECT_EQ(image->pixelAt(350, 320) & 0xFFFFFF, 0xDC1E1Eu);  // blue on the right

    ASSERT_EQ(zeb_osRecordedMsgBoxes().size(), 1u);
    EXPECT_EQ(zeb_osRecordedMsgBoxes()[0].title, L"Screenshot saved");
    const std::wstring text = zeb_osRecordedMsgBoxes()[0].text;
    EXPECT_NE(text.find(zeb_utf8ToWchar(path)), std::wstring::npos);
    EXPECT_NE(text.find(L"Check out Blockgrin on Google Play!"), std::wstring::npos);

    // A second share keeps the first file.
    zeb_shareScreen();
    // The two shares follow each other at once, so the file names must differ even then.
    EXPECT_NE(zeb_osLastScreenshotPath(), path);
    EXPECT_TRUE(test_files::exists(path));
}

TEST_F(Screenshot, ThePicturesFolderInTheEnvironmentComesBeforeTheUserDirsFile) {
    ::mkdir((dir_ + "/config").c_str(), 0700);
    ::mkdir((dir_ + "/Bilder").c_str(), 0700);
    ::mkdir((dir_ + "/Fotos").c_str(), 0700);
    // The file always offers Bilder, so a screenshot landing there shows that the environment
    // value was passed over.
    test_files::writeAll(dir_ + "/config/user-dirs.dirs", "XDG_PICTURES_DIR=\"" + dir_ + "/Bilder\"\n");
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    struct Case {
        std::string environment, folder;
    };
    // An environment value that names no existing folder by an absolute path is passed over.
    const Case cases[] = {{dir_ + "/Fotos", dir_ + "/Fotos/"},
                          {dir_ + "/Fotos/", dir_ + "/Fotos/"},
                          {dir_ + "/missing", dir_ + "/Bilder/"},
                          {"Fotos", dir_ + "/Bilder/"},
                          {"", dir_ + "/Bilder/"}};
    // "Fotos" is refused for being relative, although a folder of that name exists under dir_. The
    // value with a trailing slash must not end up with a doubled one in the path.
    for (const Case& c : cases) {
        setenv("XDG_PICTURES_DIR", c.environment.c_str(), 1);
        zeb_shareScreenText("hello");
        EXPECT_EQ(zeb_osLastScreenshotPath().rfind(c.folder + "screenshot-", 0), 0u)
            << "XDG_PICTURES_DIR=" << c.environment << ": " << zeb_osLastScreenshotPath();
    }
}

TEST_F(Screenshot, WithoutAPicturesFolderTheDataFolderIsUsed) {
    // The config folder does not exist, so there is no user-dirs file to read, and SetUp has
    // removed the environment value. With both sources gone, the picture lands directly in dir_.
    setenv("XDG_CONFIG_HOME", (dir_ + "/nowhere").c_str(), 1);
    zeb_shareScreenText("hello");
    EXPECT_EQ(zeb_osLastScreenshotPath().rfind(dir_ + "/screenshot-", 0), 0u) << zeb_osLastScreenshotPath();
}

TEST_F(Screenshot, HalfSizeAveragesEachBlockRoundingHalfUp) {
    // 3 x 3 pixels: the last row and column are dropped, the 2 x 2 block averages to
    // (1 + 2 + 3 + 5 + 2) / 4 = 3 in every channel.
    const unsigned char values[] = {1, 2, 9, 3, 5, 9, 9, 9, 9};
    unsigned char rgba[9 * 4];
    for (int i = 0; i < 9; ++i)
        for (int c = 0; c < 4; ++c) rgba[i * 4 + c] = values[i];
    unsigned char out[4] = {};
    zeb_osHalveRgba(rgba, 3, 3, out);
    EXPECT_EQ(std::vector<int>(out, out + 4), std::vector<int>(4, 3));

    engine::Image* half = zeb_osCaptureHalfScreen();
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->getWidth(), 180);
    EXPECT_EQ(half->getHeight(), 320);
    // Pixel (5, 100) of the half-size picture comes from columns 10 and 11 of the frame, well
    // inside the red half, so averaging leaves the colour unchanged.
    EXPECT_EQ(half->pixelAt(5, 100) & 0xFFFFFF, 0x1E1EDCu);
}

TEST_F(Screenshot, PrivacyButtonShowsItsPictureAndOpensThePrivacyPage) {
    engine::Image* picture = zeb_privacyButtonImage();
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(picture->getWidth(), 100);
    EXPECT_TRUE(picture->hasTransparency());  // rounded corners

    engine::Scene* scene = engine::SceneRunner::instance().getRunningScene();
    ZebMenuAndroidPrivacyPolicy* menu = ZebMenuAndroidPrivacyPolicy::Create(scene, 0.5f, 0.018f);
    ASSERT_NE(menu, nullptr);
    // The high order keeps the button in front of the colour layers, which cover the whole frame.
    EXPECT_EQ(menu->getLocalZOrder(), 999999999);
    auto* item = dynamic_cast<engine::MenuItemSprite*>(menu->getChildren().at(0));
    ASSERT_NE(item, nullptr);
    // While pressed, the picture moves 4 to the right and 4 down, since y points up in scene
    // coordinates.
    EXPECT_EQ(item->getSelectedImage()->getPosition(), engine::Vec2(4, -4));
    EXPECT_EQ(item->getContentSize().width, picture->getWidth());

    // The place is the button's bottom centre; a tap on its middle, in view pixels (y down).
    const engine::Rect box = item->getBoundingBox();
    EXPECT_FLOAT_EQ(box.minY(), item->getPosition().y);
    // The item's box is in the coordinates of its parent, the menu, so the menu does the
    // conversion. The tap then flips y against the frame height: a world y of 40 becomes 600 in
    // the view.
    const engine::Vec2 world = menu->convertToWorldSpace(engine::Vec2(box.midX(), box.midY()));
    runner().tap(1, world.x, 640 - world.y);
    ASSERT_EQ(zeb_osRecordedOpenedURLs().size(), 1u);
    EXPECT_EQ(zeb_osRecordedOpenedURLs()[0], "https://blockgrin.github.io/privacy.html");
}

}  // namespace
