/*
 * Exercises the data layer from saved records down to the codecs under them: the cipher, plain and
 * scrambled base64, CRC-32 and zlib compression. Record tests go through the process-wide settings
 * store, which the fixture points at a file in a temporary folder, so a save must be flushed
 * before a test reopens or edits that file. The notice tests add the recorded message boxes as a
 * second shared state and clear them just before the step under test. The codec tests use no
 * fixture and compare against fixed texts, formulas, zlib or a second form of the same function.
 */
#include <gtest/gtest.h>
#include <zlib.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <cstring>
#include <string>
#include <vector>

#include "engine/io/SettingsStore.h"
#include "support/Files.h"
#include "support/FreshProcess.h"
#include "zeb/ZebConfig.h"
#include "zeb/platform/ZebData.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

namespace {

// The encoder's return value counts the closing zero, so the text is one shorter than written;
// even empty input gives 1. The buffer starts as 0x7f rather than zero, so the terminator check
// passes only if the encoder wrote that byte itself.
std::string encodeLow(const std::string& bytes, bool lineBreaks) {
    const int n = static_cast<int>(bytes.size());
    std::string out(static_cast<std::size_t>(zeb_base64_encode_len(n)), '\x7f');
    const int written = zeb_base64_encode(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()), n, lineBreaks);
    EXPECT_LE(written, zeb_base64_encode_len(n));
    EXPECT_EQ(out[static_cast<std::size_t>(written - 1)], '\0');
    out.resize(static_cast<std::size_t>(written - 1));
    return out;
}

// The length function gives an upper bound for the buffer, and the decoder's return value then
// cuts it to the real size. Both take a C string, so text after an embedded zero byte is not seen.
std::string decodeLow(const std::string& text) {
    std::string out(static_cast<std::size_t>(zeb_base64_decode_len(text.c_str())), '\0');
    out.resize(static_cast<std::size_t>(zeb_base64_decode(reinterpret_cast<unsigned char*>(out.data()), text.c_str())));
    return out;
}

// Byte i has the value i, which lets the cipher test use one index as both position and plain
// value.
std::string allBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

// Saved records live in a real settings file of their own.
class SavedRecord : public test_state::FreshProcess {
protected:
    SavedRecord() : FreshProcess(std::nullopt) {}
};

// Only the first byte is cleared, so a caller reading the buffer as text sees an empty string; the
// rest keeps its old content.
TEST_F(SavedRecord, NeverSavedKeyLoadsAsZeroAndClearsTheFirstByte) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(zeb_dataLoad("nothing-here", buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');
}

// The first save gives the second something to replace. The default "missing" tells a stored empty
// string from an absent key, which a load alone cannot do since both return 0.
TEST_F(SavedRecord, EmptySaveStoresTheEmptyString) {
    zeb_dataSave("empty", "abc", 3);
    zeb_dataSave("empty", "abc", 0);
    EXPECT_EQ(engine::SettingsStore::instance().getStringForKey("empty", "missing"), "");
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(zeb_dataLoad("empty", buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], '\0');
}

// Bytes 00 FF 10 form the group AP8Q, and the remaining 3E 3F give Pj8 with one padding sign. The
// stored text is plain base64, neither scrambled nor enciphered.
TEST_F(SavedRecord, StoredAsStandardBase64AndKeptAcrossAFlush) {
    const unsigned char record[] = {0x00, 0xFF, 0x10, 0x3E, 0x3F};
    zeb_dataSave("record", record, sizeof record);
    EXPECT_EQ(engine::SettingsStore::instance().getStringForKey("record"), "AP8QPj8=");
    ASSERT_TRUE(engine::SettingsStore::instance().flush());
    // Opening the same file again makes the load depend on what the flush wrote.
    engine::SettingsStore::instance().open(settingsFile());
    unsigned char loaded[5] = {};
    ASSERT_EQ(zeb_dataLoad("record", loaded, sizeof loaded), 5);
    EXPECT_EQ(std::memcmp(loaded, record, sizeof record), 0);
}

// A record that does not fit is refused whole, never cut. The terminator is a bonus written only
// when there is a spare byte, so a caller that treats the buffer as text needs capacity for the
// record plus one.
TEST_F(SavedRecord, CapacityDecidesBetweenFullLoadTerminatorAndNothing) {
    const std::string record = "0123456789";
    zeb_dataSave("ten", record.data(), static_cast<int>(record.size()));
    struct Case {
        int capacity;
        int expected;
        bool terminated;
    };
    for (const Case c : {Case{9, 0, false}, Case{10, 10, false}, Case{11, 10, true}, Case{64, 10, true}}) {
        SCOPED_TRACE(c.capacity);
        // One byte beyond the stated capacity serves as a guard: at capacity 10 it is buffer[10],
        // which must still hold '#'.
        std::vector<char> buffer(static_cast<std::size_t>(c.capacity) + 1, '#');
        EXPECT_EQ(zeb_dataLoad("ten", buffer.data(), c.capacity), c.expected);
        if (c.expected == 0) {
            // Unlike a missing key, a record that is too large leaves even the first byte alone.
            EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(buffer.size(), '#'));
            continue;
        }
        EXPECT_EQ(std::string(buffer.data(), 10), record);
        EXPECT_EQ(buffer[10], c.terminated ? '\0' : '#');
    }
}

// QUJD decodes to ABC and the first '!' ends the decoding. The eight characters could stand for
// six bytes, yet the load fits a buffer of three, so capacity is held against the decoded bytes
// and not the text length.
TEST_F(SavedRecord, DamagedTextLoadsWhatDecodesAndNeverOverruns) {
    engine::SettingsStore::instance().setStringForKey("damaged", "QUJD!!!!");
    char buffer[3];
    EXPECT_EQ(zeb_dataLoad("damaged", buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "ABC");
    // With capacity 0 there is no room even for the zero that marks an empty result.
    char none[1] = {'#'};
    EXPECT_EQ(zeb_dataLoad("damaged", none, 0), 0);
    EXPECT_EQ(none[0], '#');
}

// Every problem of the saved data reaches the player once, in a message box (headless: recorded).
class StoreNotices : public SavedRecord {
protected:
    // Returns the boxes recorded since the last clear, oldest state included if a test forgets to
    // clear. A box with another title fails the calling test here.
    std::vector<std::wstring> boxTexts() const {
        std::vector<std::wstring> texts;
        for (const auto& box : zeb_osRecordedMsgBoxes()) {
            EXPECT_EQ(box.title, L"Saved data");
            texts.push_back(box.text);
        }
        return texts;
    }
    // Counts boxes, not occurrences, and wants exactly one: a repeated notice fails just as a
    // missing one does.
    bool shownOnce(const std::wstring& words) const {
        int found = 0;
        for (const auto& text : boxTexts()) found += text.find(words) != std::wstring::npos ? 1 : 0;
        return found == 1;
    }
};

TEST_F(StoreNotices, DamagedStoreIsShownWhenTheRecordsAreRead) {
    zeb_dataSave("record", "abc", 3);
    ASSERT_TRUE(zeb_dataFlush());
    std::string bytes = test_files::readAll(settingsFile());
    // Losing the last two bytes damages the file's end while the record itself can still be
    // recovered.
    bytes.resize(bytes.size() - 2);
    test_files::writeAll(settingsFile(), bytes);
    engine::SettingsStore::instance().open(settingsFile());
    // Cleared after the reopening, so the box found below must come from the loads; the second
    // load must not add another.
    zeb_osClearRecordedMsgBoxes();
    char buffer[4];
    EXPECT_EQ(zeb_dataLoad("record", buffer, sizeof buffer), 3) << "the intact record survives";
    EXPECT_EQ(zeb_dataLoad("record", buffer, sizeof buffer), 3);
    EXPECT_TRUE(shownOnce(L"was damaged. 1 value was recovered from it")) << boxTexts().size();
}

TEST_F(StoreNotices, FailedSaveIsShownOnceUntilASaveSucceeds) {
    zeb_dataSave("record", "abc", 3);
    zeb_osClearRecordedMsgBoxes();
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
    // write return an error that the store can report.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    tiny.rlim_cur = 8;  // no store fits: every write fails with EFBIG
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    // Both flushes run under the limit and are judged after it is lifted, so that test output
    // written to a file is not caught by it.
    const bool first = zeb_dataFlush(), second = zeb_dataFlush();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The old signal action returns only after the limit is lifted; in the other order an
    // oversized write could end the program.
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(shownOnce(L"cannot be saved")) << boxTexts().size();
    EXPECT_TRUE(zeb_dataFlush());
    // The count is still one: the second failure and the later success added no box.
    EXPECT_EQ(boxTexts().size(), 1u);
}

TEST_F(StoreNotices, SecondCopyIsShown) {
    engine::SettingsStore firstCopy(settingsFile());
    EXPECT_FALSE(firstCopy.hasKey("record"));  // takes the data folder
    engine::SettingsStore::instance().open(settingsFile());
    zeb_osClearRecordedMsgBoxes();
    char buffer[4];
    // The result does not matter here. The load and the refused flush both meet the other copy,
    // and together they may show one box.
    zeb_dataLoad("record", buffer, sizeof buffer);
    EXPECT_FALSE(zeb_dataFlush());
    EXPECT_TRUE(shownOnce(L"Another copy of Blockgrin is using the saved data")) << boxTexts().size();
}

// The length decides as well as the content: three matching bytes are not enough, and null is
// answered with false even when the length says four.
TEST(Cipher, HeaderTestNeedsAllFourBytes) {
    EXPECT_FALSE(zeb_cipherIsEncrypted("zeb", 3));
    EXPECT_TRUE(zeb_cipherIsEncrypted("zeb!", 4));
    EXPECT_FALSE(zeb_cipherIsEncrypted("zeb?", 4));
    EXPECT_FALSE(zeb_cipherIsEncrypted(nullptr, 4));
    EXPECT_TRUE(zeb_cipherIsEncrypted(ZebBytes{'z', 'e', 'b', '!', 1}));
    EXPECT_TRUE(zeb_cipherIsEncrypted(engine::ByteBuffer(std::string_view("zeb!"))));
}

TEST(Cipher, EmptyPlainTextIsTheHeaderAlone) {
    const ZebBytes blob = zeb_cipherEncryptC("", 0);
    EXPECT_EQ(blob, (ZebBytes{'z', 'e', 'b', '!'}));
    EXPECT_TRUE(zeb_cipherDecryptV(blob).empty());
}

// The 269 bytes are no multiple of the eight-byte key, so the text ends partway through it. The
// pointer form sets the reference result, four header bytes longer than the text, and the other
// containers must match it byte for byte.
TEST(Cipher, EveryByteRoundTripsThroughEachContainer) {
    const std::string plain = allBytes() + allBytes().substr(0, 13);
    const ZebBytes plainBytes(plain.begin(), plain.end());

    const ZebBytes c = zeb_cipherEncryptC(plain.data(), plain.size());
    ASSERT_EQ(c.size(), plain.size() + 4);
    EXPECT_EQ(zeb_cipherDecryptC(c.data(), c.size()), plainBytes);

    EXPECT_EQ(zeb_cipherEncryptV(plainBytes), c);
    EXPECT_EQ(zeb_cipherDecryptV(c), plainBytes);

    const engine::ByteBuffer d = zeb_cipherEncryptD(engine::ByteBuffer(plain));
    EXPECT_EQ(ZebBytes(d.data(), d.data() + d.size()), c);
    EXPECT_EQ(zeb_cipherDecryptD(d).toString(), plain);
}

// Each byte b becomes 255 - (b + k) modulo 256, with k taken from the position modulo 8. Applying
// it twice cancels k: with b = 10 and, say, k = 3, the first pass gives 242 and the second 255 -
// 245 = 10. The in-place step adds no header.
TEST(Cipher, BodyFollowsTheKeyTableAndInPlaceStepIsItsOwnInverse) {
    std::string bytes = allBytes();
    zeb_cipherEncrypt(bytes.data(), bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto expected = static_cast<unsigned char>(255 - ((i + ZebConfig::kCipherKey[i % 8]) & 0xFF));
        ASSERT_EQ(static_cast<unsigned char>(bytes[i]), expected) << i;
    }
    zeb_cipherDecrypt(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, allBytes());
}

// Input without the full header yields an empty result rather than being passed through, so
// callers must test for the header if they accept both kinds.
TEST(Cipher, UnprotectedInputDecryptsToNothing) {
    EXPECT_TRUE(zeb_cipherDecryptC("plain text", 10).empty());
    EXPECT_TRUE(zeb_cipherDecryptD(engine::ByteBuffer(std::string_view("zeb"))).empty());
}

TEST(Base64, StandardVectorsAndPadding) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, text] : cases) {
        EXPECT_EQ(encodeLow(plain, true), text) << plain;
        EXPECT_EQ(decodeLow(text), plain) << text;
    }
    // 256 bytes make 86 groups of four characters, the last one padded: 344 without line breaks.
    EXPECT_EQ(encodeLow(allBytes(), false).size(), 344u);
    EXPECT_EQ(decodeLow(encodeLow(allBytes(), false)), allBytes());
}

// 57 bytes are 19 whole groups, hence 76 characters plus CR LF. The break comes after each full
// line, even when nothing follows: 114 bytes give 2 * 78 = 156. The lone 58th byte adds a padded
// group but no break.
TEST(Base64, LineBreakFollowsEveryFiftySevenBytesAndNotAPartialGroup) {
    const std::string bytes57(57, 'a');
    const std::string text57 = encodeLow(bytes57, true);
    ASSERT_EQ(text57.size(), 78u);
    EXPECT_EQ(text57.substr(76), "\r\n");
    EXPECT_EQ(text57.find('='), std::string::npos);

    const std::string text58 = encodeLow(bytes57 + "b", true);
    ASSERT_EQ(text58.size(), 82u);
    EXPECT_EQ(text58.substr(0, 78), text57);
    EXPECT_EQ(text58.substr(78), "Yg==");

    const std::string long114 = encodeLow(std::string(114, 'z'), true);
    EXPECT_EQ(long114.size(), 156u);
    EXPECT_EQ(long114.substr(76, 2), "\r\n");
    EXPECT_EQ(long114.substr(154), "\r\n");
    EXPECT_EQ(encodeLow(bytes57, false).size(), 76u);
}

TEST(Base64, DecodingSkipsBreaksBetweenGroupsAndStopsAtTheFirstForeignCharacter) {
    const std::string bytes = allBytes().substr(0, 100);
    EXPECT_EQ(decodeLow(encodeLow(bytes, true)), bytes);
    EXPECT_EQ(decodeLow("Zm9v\r\nYmFy\r\n Zm8="), "foobarfo");
    EXPECT_EQ(decodeLow("Zm8=garbage"), "fo");
    EXPECT_EQ(decodeLow("Zm9vYmFy!Zm9v"), "foobar");
    // One character carries six bits, too few for a byte.
    EXPECT_EQ(decodeLow("Z"), "");
    // Eight characters precede the first '=', the CR LF among them, so the bound is 2 * 3 + 5 = 11
    // although only four bytes decode.
    EXPECT_EQ(zeb_base64_decode_len("Zm9v\r\nYg==xyz"), (8 + 3) / 4 * 3 + 5);
}

// The plain decoder sizes its result from one count of the text: it gives what the low-level one
// gives, to the byte, for every length of last group and for whitespace inside a group.
TEST(Base64, PlainDecodingMatchesTheLowLevelDecoder) {
    const std::string bytes = allBytes();
    std::vector<std::string> texts = {"", "Z", "Zm", "Zm9", "Zm9v", "Zm9vY", " \r\n", "Zm 9vYmFy", "Zm9v\tY\nmFy Zg", "=Zm9v",
                                      "Zm9vYmFy!Zm9v", std::string("Zm9v\0YmFy", 9)};
    // Lengths 0 to 8 end in a last group of one, two or three bytes, after up to two full groups.
    for (std::size_t n = 0; n <= 8; ++n) texts.push_back(encodeLow(bytes.substr(0, n), false));
    texts.push_back(encodeLow(bytes, true));
    for (const std::string& text : texts) {
        const ZebBytes plain = zeb_base64DecodePlain(text);
        EXPECT_EQ(std::string(plain.begin(), plain.end()), decodeLow(text)) << text;
    }
    // Comparing the decoders with each other would miss an error they share, so the full text is
    // also held against the original bytes.
    const ZebBytes all = zeb_base64DecodePlain(encodeLow(bytes, true));
    EXPECT_EQ(std::string(all.begin(), all.end()), bytes);
}

// The length is a buffer size with slack, not the text length: 58 bytes give 80 + 2 + 8 = 90,
// while the broken text and its terminator take 83.
TEST(Base64, EncodeLengthFormula) {
    for (const int n : {0, 1, 2, 3, 56, 57, 58, 114, 1000}) {
        EXPECT_EQ(zeb_base64_encode_len(n), (n + 2) / 3 * 4 + (n / 57) * 2 + 8) << n;
    }
}

// In this form 255 is not reversible: it comes back as 0, though the length is kept. Binary data
// that may hold 255 needs the V2 form.
TEST(ScrambledBase64, V1KeepsEveryByteButTwoFiftyFive) {
    std::string text;
    for (int round = 0; round < 4; ++round) {
        for (int b = 0; b < 255; ++b) text += static_cast<char>(b);
    }
    const std::string encoded = zeb_base64EncodeString(text);
    EXPECT_NE(encoded, zeb_base64EncodePlain(text.data(), text.size()));
    EXPECT_EQ(zeb_base64DecodeString(encoded), text);

    const std::string twoFiftyFives(300, '\xFF');
    EXPECT_EQ(zeb_base64DecodeString(zeb_base64EncodeString(twoFiftyFives)), std::string(300, '\0'));
}

TEST(ScrambledBase64, V2KeepsEveryByte) {
    const std::string bytes = allBytes() + allBytes() + allBytes();
    const std::string encoded = zeb_base64EncodeV2String(bytes);
    EXPECT_NE(encoded, zeb_base64EncodePlain(bytes.data(), bytes.size()));
    EXPECT_NE(encoded, zeb_base64EncodeString(bytes));
    EXPECT_EQ(zeb_base64DecodeV2String(encoded), bytes);
    const std::vector<char> asVector = zeb_base64DecodeV2(encoded);
    EXPECT_EQ(std::string(asVector.begin(), asVector.end()), bytes);
}

// The two forms must be interchangeable, and empty text stays empty in both directions.
TEST(ScrambledBase64, TextFormsMatchPointerForms) {
    const std::string text = "https://127.0.0.1/heartbeat?id=7";
    EXPECT_EQ(zeb_base64EncodeString(text), zeb_base64Encode(text.data(), text.size()));
    EXPECT_EQ(zeb_base64EncodeV2String(text), zeb_base64EncodeV2(text.data(), text.size()));
    const std::vector<char> decoded = zeb_base64Decode(zeb_base64Encode(text.data(), text.size()));
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), text);
    EXPECT_EQ(zeb_base64EncodeString(""), "");
    EXPECT_TRUE(zeb_base64Decode("").empty());
}

// 0xCBF43926 is the standard CRC-32 check value for the digits 1 to 9. The run over all byte
// values adds zero and high bytes, which a signed char could spoil.
TEST(Checksum, CrcCheckValueAndAgreementWithZlib) {
    EXPECT_EQ(zeb_crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(zeb_crc32("", 0), 0u);
    const std::string bytes = allBytes();
    EXPECT_EQ(zeb_crc32(bytes.data(), 256), crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), 256));
}

// The stream does not carry the original size in front, so whoever stores it must keep that size
// and hand it to zeb_uncompress.
TEST(Compression, RoundTripAndHeaderlessStream) {
    std::string payload;
    for (int i = 0; i < 2000; ++i) payload += "tile " + std::to_string(i % 17) + ";";
    const std::string packed = zeb_compress(payload.data(), static_cast<unsigned>(payload.size()));
    ASSERT_FALSE(packed.empty());
    EXPECT_LT(packed.size(), payload.size());
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x78);  // a bare zlib stream, no length prefix
    EXPECT_EQ(zeb_uncompress(packed.data(), static_cast<unsigned>(packed.size()), static_cast<unsigned>(payload.size())),
              payload);
}

// An empty string is the only sign of failure, so a caller cannot tell it from an empty payload.
// Partial output is not returned.
TEST(Compression, FailuresGiveTheEmptyString) {
    const std::string payload(5000, 'q');
    const std::string packed = zeb_compress(payload.data(), static_cast<unsigned>(payload.size()));
    const auto size = static_cast<unsigned>(packed.size());
    EXPECT_EQ(zeb_compress(nullptr, 4), "");
    EXPECT_EQ(zeb_uncompress(nullptr, 4, 4), "");
    EXPECT_EQ(zeb_uncompress(packed.data(), size, 4999), "");  // more than expected
    // The cut falls inside zlib's four-byte closing checksum, so a stream is refused even when
    // only its end is lacking.
    EXPECT_EQ(zeb_uncompress(packed.data(), size - 3, 5000), "");  // truncated
    std::string damaged = packed;
    // A zero second byte breaks the zlib header, whose first two bytes read as a number must
    // divide by 31: 0x7800 leaves 30.
    damaged[1] = '\0';
    EXPECT_EQ(zeb_uncompress(damaged.data(), size, 5000), "");
}

// The expected size is an upper limit, not an exact demand: fewer bytes are accepted, and the
// result has the real length of five.
TEST(Compression, HugeExpectedSizeStillGivesTheRealBytes) {
    const std::string payload = "small";
    const std::string packed = zeb_compress(payload.data(), 5);
    EXPECT_EQ(zeb_uncompress(packed.data(), static_cast<unsigned>(packed.size()), 0xFFFFFFFFu), payload);
}

}  // namespace
