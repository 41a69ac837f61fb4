/*
 * Checks the codec of the publishing messages and its helpers against fixed strings, hand-built
 * messages and damaged ones. Small wrappers turn strings into the pointer and length pairs the
 * codec takes. text() lays out a message that wrap() then brings into wire form, so a test can
 * spoil one part and keep the rest valid. Further tests cover base64, URL and ini escaping,
 * integer scrambling, request IDs, hex digits and the rotated checksum. The request counter
 * outlives a single call, so its test sets it before reading it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "support/NetWire.h"
#include "zeb/ZebConfig.h"
#include "zeb/platform/ZebData.h"
#include "zeb/publish/ZebNet.h"

namespace {

// The length is passed explicitly, so a zero byte inside a wire does not end it early.
std::string decode(const std::string& wire) { return zeb_netDecode(wire.data(), static_cast<int>(wire.size())); }
std::string encode(const std::string& payload) {
    return zeb_netEncode(payload.data(), static_cast<int>(payload.size()));
}

// Gives ten characters, a two-character prefix and eight zero-padded digits: 22 becomes
// "0x00000016". The fixed width lets the header fields stand side by side without separators.
std::string field(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

std::uint32_t crc(const std::string& s) { return zeb_crc32(s.data(), static_cast<unsigned>(s.size())); }

using test_net::wrap;

// The text of a payload with the given header fields; the text checksum is computed unless given.
std::string text(const std::string& body, const std::string& payloadCrc, const std::string& length,
                 const std::string* textCrc = nullptr) {
    // The text checksum covers the other two header fields and the body, but not itself, so any
    // change to those must be made before it is computed.
    const std::string tail = payloadCrc + length + body;
    return (textCrc ? *textCrc : field(crc(tail))) + tail;
}

std::string compressed(const std::string& payload) {
    return zeb_compress(payload.data(), static_cast<unsigned>(payload.size()));
}

TEST(NetCodec, PayloadsRoundTrip) {
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(5000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string zeros(300, '\0');
    std::string repetitive;
    for (int i = 0; i < 20000; ++i) repetitive += "ad=" + std::to_string(i % 5) + "&";
    for (const std::string& payload : {std::string(), std::string("a"), std::string("quit=1&next=30"), noise,
                                       zeros, repetitive}) {
        const std::string wire = encode(payload);
        EXPECT_EQ(decode(wire), payload) << payload.size();
        EXPECT_EQ(wire.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
    }
}

TEST(NetCodec, HeaderIsScrambledOnTheWire) {
    const std::string wire = encode("hello");
    // Only the base64 layer is taken off here. An unscrambled message would begin with the "0x" of
    // its text checksum.
    const std::string layer2 = zeb_netBase64Decode(wire.data(), static_cast<int>(wire.size()));
    EXPECT_NE(layer2.substr(0, 2), "0x");
    EXPECT_EQ(decode(wire), "hello");
}

TEST(NetCodec, IndependentlyBuiltMessageDecodes) {
    const std::string payload = "next=60&ads=chartboost";
    // The length field counts the payload before compression, here 22 characters. Equality with
    // encode() below also ties the compressed bytes to those of zeb_compress().
    const std::string wire = wrap(text(compressed(payload), field(crc(payload)), field(22)));
    EXPECT_EQ(wire, encode(payload));
    EXPECT_EQ(decode(wire), payload);
}

TEST(NetCodec, PrefixesAreNotExaminedAndLowerCaseHexIsAccepted) {
    const std::string payload = "x";
    std::string payloadCrc = field(crc(payload));
    for (char& c : payloadCrc) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    payloadCrc[0] = 'Q';
    payloadCrc[1] = '#';
    // The altered prefixes are part of the tail, so the text checksum is computed over them. Its
    // own prefix lies outside that range and can be changed afterwards.
    const std::string tail = payloadCrc + "--00000001" + compressed(payload);
    std::string textCrc = field(crc(tail));
    textCrc[0] = textCrc[1] = '?';
    EXPECT_EQ(decode(wrap(textCrc + tail)), payload);
}

TEST(NetCodec, EachDamageHasItsOwnError) {
    const std::string payload = "quit=0&delay=5";
    const std::string body = compressed(payload);
    const std::string goodCrc = field(crc(payload));
    const std::string goodLength = field(static_cast<std::uint32_t>(payload.size()));
    const std::string wrongTextCrc = field(0x12345678);
    // One run of 'b' is no compressed stream either, so getting error 6 and not 7 shows that the
    // size is checked before decompression.
    std::string bigBody(ZebConfig::kNetScrambledCount + 10 * 1024 * 1024, 'b');

    // Each row is valid up to the check it aims at. "QUJDRA==" is good base64 for four characters,
    // and 29 characters are one short of the three ten-character header fields; both give error 1.
    // Rows with a bad payload checksum or length still carry a matching text checksum, since
    // text() computes it over the spoiled fields. Error 7 covers a length that disagrees with the
    // decompressed data, such as 15 for 14 characters, as well as a body that does not decompress.
    const std::pair<std::string, std::string> cases[] = {
        {"", "00zeb_netDecode ERROR=RESPONSE INVALID"},
        {"QUJD", "00zeb_netDecode ERROR=RESPONSE INVALID"},
        {"QUJDRA==!", "00zeb_netDecode ERROR=RESPONSE INVALID"},
        {"QUJDRA==", "00zeb_netDecode ERROR=DECODE 1"},
        {wrap(std::string(29, '0')), "00zeb_netDecode ERROR=DECODE 1"},
        {wrap("0x1234567G" + goodCrc + goodLength + body), "00zeb_netDecode ERROR=DECODE 2"},
        {wrap(text(body, "0x0000000z", goodLength)), "00zeb_netDecode ERROR=DECODE 3"},
        {wrap(text(body, goodCrc, "0x 0000001")), "00zeb_netDecode ERROR=DECODE 4"},
        {wrap(text(body, goodCrc, goodLength, &wrongTextCrc)), "00zeb_netDecode ERROR=DECODE 5"},
        {wrap(text(bigBody, goodCrc, goodLength)), "00zeb_netDecode ERROR=DECODE 6"},
        {wrap(text(body, goodCrc, field(static_cast<std::uint32_t>(payload.size() + 1)))),
         "00zeb_netDecode ERROR=DECODE 7"},
        {wrap(text(body, goodCrc, field(0xFFFFFFFF))), "00zeb_netDecode ERROR=DECODE 7"},
        {wrap(text("not zlib at all", goodCrc, goodLength)), "00zeb_netDecode ERROR=DECODE 7"},
        {wrap(text(body, field(crc(payload) ^ 1), goodLength)), "00zeb_netDecode ERROR=DECODE 8"},
    };
    for (const auto& [wire, error] : cases) {
        // The oversized wire runs to more than ten million characters, so a failure prints just
        // the start.
        EXPECT_EQ(decode(wire), error) << wire.substr(0, 60);
    }
}

TEST(NetCodec, AlteredMessageNeverDecodesToAWrongPayload) {
    const std::string payload = "promo=3&url=127.0.0.1/x";
    const std::string wire = encode(payload);
    std::string layer2 = zeb_netBase64Decode(wire.data(), static_cast<int>(wire.size()));
    int errors = 0;
    // Adding 4 on the left avoids the unsigned wraparound that size() - 4 would have on a short
    // string.
    for (std::size_t i = 0; i + 4 < layer2.size(); ++i) {
        std::string altered = layer2;
        altered[i] = static_cast<char>(altered[i] ^ 0x20);
        // Encoding again keeps the base64 valid, so the damage reaches the layers behind it.
        const std::string result = decode(zeb_netBase64Encode(altered.data(), static_cast<int>(altered.size())));
        // The "0x" prefixes are not examined and a hex letter may change case: either the
        // payload itself or an error, never other bytes.
        EXPECT_TRUE(result == payload || result.substr(0, 2) == "00") << i;
        errors += result != payload;
    }
    // With N bytes the loop runs N - 4 times and needs at least N - 11 errors, so at most 7
    // alterations may still give the payload.
    EXPECT_GT(errors, static_cast<int>(layer2.size()) - 12);
}

TEST(NetBase64, StrictDecoding) {
    // Blanks, tabs and line ends are skipped; another foreign character empties the whole result.
    // The row with a zero byte needs its explicit length 4, or the string would stop after "Zm".
    const std::pair<std::string, std::string> cases[] = {
        {"Zm9vYmFy", "foobar"},
        {" Zm9v\tYm\r\nFy ", "foobar"},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v!", ""},
        {"Zm-v", ""},
        {std::string("Zm\0v", 4), ""},
        {"==", std::string(1, '\0')},
        {"  ==", ""},
        {"Zm9=\n", "f"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(zeb_netBase64Decode(input.data(), static_cast<int>(input.size())), expected) << input;
    }
    EXPECT_EQ(zeb_netBase64Encode("foobar", 6), "Zm9vYmFy");
    // The length decides, not the terminating zero: "f" with length 0 encodes to nothing.
    EXPECT_EQ(zeb_netBase64Encode("f", 0), "");
}

TEST(NetUrl, EncodeAndDecode) {
    const std::string bytes = "a Z9.-_~/\xE4\xB8\xAD";
    const std::string url = zeb_netUrlEncode(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(url, "a+Z9.-_%7E%2F%E4%B8%AD");
    EXPECT_EQ(zeb_netUrlDecode(url.data(), static_cast<int>(url.size())), bytes);
    // The decoder takes hex digits in either case but refuses cut-off escapes, and also characters
    // the encoder would have escaped, such as a bare blank or slash.
    const std::pair<std::string, std::string> decodes[] = {
        {"a+b", "a b"}, {"%e4%B8%ad", "\xE4\xB8\xAD"}, {"abc%", "!error!"}, {"abc%4", "!error!"},
        {"%4G", "!error!"}, {"a b", "!error!"},       {"a/b", "!error!"},  {"", ""},
    };
    for (const auto& [input, expected] : decodes) {
        EXPECT_EQ(zeb_netUrlDecode(input.data(), static_cast<int>(input.size())), expected) << input;
    }
}

TEST(NetIni, EscapesRoundTripAndErrors) {
    // Some inputs already look like escapes, such as a backslash followed by '#'. They survive
    // only because the backslash itself is doubled.
    for (const std::string s : {"", "plain", "a=b", "line\r\nnext", "back\\slash\\", "\\#=\\n", "=\\\r"}) {
        EXPECT_EQ(zeb_netIniDecode(zeb_netIniEncode(s)), s) << s;
    }
    EXPECT_EQ(zeb_netIniEncode("k=v\n\\"), "k\\#v\\n\\\\");
    // Errors come back in place of the decoded text: 1 for a backslash with nothing after it, 2
    // for an unknown escape letter.
    EXPECT_EQ(zeb_netIniDecode("abc\\"), "error: zeb_netDecodeForIni() 1");
    EXPECT_EQ(zeb_netIniDecode("a\\tb"), "error: zeb_netDecodeForIni() 2");
    EXPECT_TRUE(zeb_netIniNeedEncode("a\nb", false));
    EXPECT_TRUE(zeb_netIniNeedEncode("a\\b", false));
    EXPECT_FALSE(zeb_netIniNeedEncode("a=b", false));
    // The second argument decides whether '=' counts as needing an escape; line breaks and
    // backslashes count without it.
    EXPECT_TRUE(zeb_netIniNeedEncode("a=b", true));
}

TEST(NetSwitchInt, DirectionsUndoEachOther) {
    std::mt19937 random(11);
    for (int i = 0; i < 2000; ++i) {
        // Value and key are drawn in separate statements because the order in which call arguments
        // are evaluated is not fixed.
        const std::uint32_t value = static_cast<std::uint32_t>(random());
        const std::uint32_t key = static_cast<std::uint32_t>(random());
        const std::uint32_t switched = zeb_netSwitchInt(value, key, true);
        EXPECT_EQ(zeb_netSwitchInt(switched, key, false), value);
    }
    // The complement of 0 has all 32 bits set, which a rotation leaves as they are, so this line
    // shows the complement alone.
    EXPECT_EQ(zeb_netSwitchInt(0, 5, true), 0xFFFFFFFFu);
    EXPECT_NE(zeb_netSwitchInt(1, 5, true), ~1u);  // rotated, not only complemented
}

TEST(NetRequestId, CountsFromZeroAndWrapsToOne) {
    // A zero counter (the start state) unscrambles to -1.
    EXPECT_EQ(zeb_netSwitchInt(0, ZebConfig::kNetRequestIdKey, false), 0xFFFFFFFFu);
    // The number set is the last one used, not the next: the getter adds one first, so -1 leads to
    // "0".
    zeb_netSetNextRequestID(0xFFFFFFFFu);
    EXPECT_EQ(zeb_netGetNextRequestID(), "0");
    EXPECT_EQ(zeb_netGetNextRequestID(), "1");
    EXPECT_EQ(zeb_netGetNextRequestID(), "2");
    zeb_netSetNextRequestID(999999999);
    EXPECT_EQ(zeb_netGetNextRequestID(), "1000000000");
    // After 1000000000 the count goes on at 1, so "0" comes only from the start state.
    EXPECT_EQ(zeb_netGetNextRequestID(), "1");
}

TEST(NetHex, ExactDigitCount) {
    std::uint32_t value = 99;
    EXPECT_TRUE(__decode_hex("00ff10Ab", 8, value));
    EXPECT_EQ(value, 0x00FF10ABu);
    EXPECT_TRUE(__decode_hex("7fzz", 2, value));
    EXPECT_EQ(value, 0x7Fu);
    // Three digits are asked for and the third is 'z'. A failed call leaves the earlier 0x7F in
    // place.
    EXPECT_FALSE(__decode_hex("7fzz", 3, value));
    EXPECT_EQ(value, 0x7Fu);
}

TEST(NetHash, RotatedCrc) {
    const std::uint32_t c = zeb_crc32("abc", 3);
    // The rotation must lie between 1 and 31, since shifting a 32-bit value by 32 is undefined.
    const unsigned r = ZebConfig::kNetHashRotation;
    EXPECT_EQ(zeb_netHashString("abc", 3), (c << r) | (c >> (32 - r)));
}

}  // namespace
