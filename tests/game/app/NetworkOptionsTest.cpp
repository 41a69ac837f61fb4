// The heartbeat's two host options: where it goes and whether it goes at all.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/GameOptions.h"
#include "zeb/platform/ZebData.h"
#include "zeb/publish/ZebHeartBeat.h"

namespace {

struct Parsed {
    bool ok;
    GameOptions options;
    std::string error;
    std::vector<std::string> rest;
};

// Puts a program name in front, since reading the leftovers starts at index 1. The leftovers are
// counted with argc as strip leaves it, so options it took no longer show up: four arguments in
// the first test come back as just "--headless".
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "blockgrin");
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not grow or change from here on;
    // the insertion above has to come first.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    Parsed parsed;
    parsed.ok = GameOptions::strip(argc, argv.data(), parsed.options, parsed.error);
    for (int i = 1; i < argc; ++i) parsed.rest.push_back(argv[static_cast<std::size_t>(i)]);
    return parsed;
}

TEST(NetworkOptions, HeartbeatUrlAndNoNetworkAreTakenAndApplied) {
    const Parsed parsed = parse({"--headless", "--heartbeat-url", "http://127.0.0.1:8080/hb", "--no-network"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.heartbeatUrl, "http://127.0.0.1:8080/hb");
    EXPECT_TRUE(parsed.options.noNetwork);
    EXPECT_EQ(parsed.rest, std::vector<std::string>{"--headless"});

    GameOptions::current() = parsed.options;
    blockgrin_applyNetworkOptions();
    EXPECT_EQ(zeb_base64DecodeString(zeb_httpGetHeartBeatEndpoint()), "http://127.0.0.1:8080/hb");
    EXPECT_FALSE(zeb_httpIsHeartBeatEnabled());
    // The options and the heartbeat settings outlive this test, so they are put back for whichever
    // test runs next.
    GameOptions::current() = GameOptions();
    zeb_httpSetHeartBeatEnabled(true);
    zeb_httpSetHeartBeatURL("");
}

TEST(NetworkOptions, OnlyWebLinksAreHeartbeatEndpoints) {
    // In turn: another scheme, no scheme, no host, a space in the path, nothing at all.
    for (const char* url : {"file:///etc/passwd", "127.0.0.1:80", "https://", "http://host/a b", ""}) {
        const Parsed parsed = parse({"--heartbeat-url", url});
        EXPECT_FALSE(parsed.ok) << url;
        EXPECT_NE(parsed.error.find("--heartbeat-url"), std::string::npos) << url;
    }
    // The option is the last argument here, so no value follows it.
    EXPECT_FALSE(parse({"--heartbeat-url"}).ok);
}

}  // namespace
