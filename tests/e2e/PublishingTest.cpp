// The publishing services in the whole program, headless, against a loopback publishing server:
// the title page's share, more-apps and privacy buttons, then game starts that bring the rate
// prompt and the server's promotion.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/support/Program.h"
#include "zeb/publish/support/HeartBeatServer.h"

namespace {

class Publishing : public e2e::ProgramTest {};

TEST_F(Publishing, TitleButtonsAndGameStartsReachTheirServices) {
    HeartBeatServer server;
    server.setReplies({"server_ad=true\nsec_between_ad=0\nboothappytime=0\npromote_infos_size=1\n"
                       "promote_0_appid=com.tilefold.piano\npromote_0_yesbtn=Get it\npromote_0_nobtn=Not now\n"
                       "promote_0_title=Try Tilefold Piano\npromote_0_text=Melodies, one tile at a time.\n"
                       "promote_0_url=https://example.com/tilefold-piano\n"});
    std::filesystem::create_directories(dir + "config");
    std::filesystem::create_directories(dir + "pictures");
    std::ofstream(dir + "config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << dir << "pictures\"\n";
    // View pixels of the 720 x 1280 frame: Share, More games, Privacy Policy, Play, then
    // "30 Seconds" and, from its start overlay, Escape back to the modes, four times.
    std::ofstream(dir + "input.txt") << "40 down 0 357 995\n42 up 0 357 995\n"
                                        "80 down 0 575 995\n82 up 0 575 995\n"
                                        "120 down 0 357 1230\n122 up 0 357 1230\n"
                                        "200 down 0 360 576\n202 up 0 360 576\n"
                                        "270 down 0 196 372\n272 up 0 196 372\n360 key escape\n"
                                        "430 down 0 196 372\n432 up 0 196 372\n520 key escape\n"
                                        "590 down 0 196 372\n592 up 0 196 372\n680 key escape\n"
                                        "750 down 0 196 372\n752 up 0 196 372\n";
    const e2e::Result r = e2e::run("--headless --frames 860 --input " + dir + "input.txt --data-dir " + dir +
                                       "data --heartbeat-url " + server.url("/heartbeat"),
                                   "XDG_CONFIG_HOME='" + dir + "config'");
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_GE(server.bodies().size(), 1u);  // the heartbeat of the start-up
    EXPECT_NE(server.bodies()[0].find("app_id=com.blockgrin.tiles"), std::string::npos);

    // Share saved the frame in the pictures folder and said where.
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir + "pictures")) {
        ++pictures;
        EXPECT_NE(r.output.find("notice: Screenshot saved to " + entry.path().string()), std::string::npos) << r.output;
    }
    EXPECT_EQ(pictures, 1);
    // More apps and privacy opened the publisher's pages (logged headless, where no browser starts).
    const std::size_t moreApps = r.output.find("open page https://play.google.com/store/apps/developer?id=Blockgrin+Games");
    const std::size_t privacy = r.output.find("open page https://blockgrin.github.io/privacy.html");
    EXPECT_NE(moreApps, std::string::npos) << r.output;
    EXPECT_NE(privacy, std::string::npos) << r.output;
    // The first eligible game start offers the rate prompt, a later one the promotion.
    const std::size_t rate = r.output.find("dialog [Rate Blockgrin]");
    const std::size_t promotion = r.output.find("dialog [Try Tilefold Piano] Melodies, one tile at a time.");
    ASSERT_NE(rate, std::string::npos) << r.output;
    ASSERT_NE(promotion, std::string::npos) << r.output;
    EXPECT_LT(privacy, rate);
    EXPECT_LT(rate, promotion);
    EXPECT_EQ(r.output.find("dialog [Rate Blockgrin]", rate + 1), std::string::npos);  // once per run
}

}  // namespace
