// The heartbeat's two host options: where it goes and whether it goes at all.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/OptionTable.h"
#include "game/app/GameOptions.h"
#include "zeb/platform/ZebData.h"
#include "zeb/publish/ZebHeartBeat.h"

namespace {

struct Parsed {
    bool ok;
    GameOptions options;
    std::string error;
};

// Only the game's options are declared here, without the host's. The braces on parsed matter
// because ok has no initialiser of its own.
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "blockgrin");
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    Parsed parsed{};
    engine::OptionTable table("blockgrin");
    GameOptions::declare(table, parsed.options);
    parsed.ok = table.parse(static_cast<int>(argv.size()), argv.data(), parsed.error);
    return parsed;
}

TEST(NetworkOptions, HeartbeatUrlAndNoNetworkAreTakenAndApplied) {
    const Parsed parsed = parse({"--heartbeat-url", "http://127.0.0.1:8080/hb", "--no-network"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.heartbeatUrl, "http://127.0.0.1:8080/hb");
    EXPECT_TRUE(parsed.options.noNetwork);

    // The apply call takes no argument, so the parsed options reach it through the shared
    // current() object and must be stored there first.
    GameOptions::current() = parsed.options;
    blockgrin_applyNetworkOptions();
    // The endpoint is handed out as base64 text and has to be decoded before it is compared with
    // the plain URL.
    EXPECT_EQ(zeb_base64DecodeString(zeb_httpGetHeartBeatEndpoint()), "http://127.0.0.1:8080/hb");
    EXPECT_FALSE(zeb_httpIsHeartBeatEnabled());
    // The current options, the heartbeat switch and its URL outlive this test, so they are put
    // back for whatever runs next in the process.
    GameOptions::current() = GameOptions();
    zeb_httpSetHeartBeatEnabled(true);
    zeb_httpSetHeartBeatURL("");
}

TEST(NetworkOptions, OnlyWebLinksAreHeartbeatEndpoints) {
    // In order: a scheme that is not a web one, no scheme, no host, a space inside the path, and
    // an empty value.
    for (const char* url : {"file:///etc/passwd", "127.0.0.1:80", "https://", "http://host/a b", ""}) {
        const Parsed parsed = parse({"--heartbeat-url", url});
        EXPECT_FALSE(parsed.ok) << url;
        EXPECT_NE(parsed.error.find("--heartbeat-url"), std::string::npos) << url;
    }
    EXPECT_FALSE(parse({"--heartbeat-url"}).ok);
}

}  // namespace
