/*
 * Posts the app's facts to the publishing server and turns the reply into ad settings and a list
 * of promotions. zeb_httpSendHeartBeat() gathers the parameters and passes them through
 * ZebHttpClient to ZebHttpClientImpl, which encodes the form, sends it and later parses the reply
 * lines into a map. zeb_httpHeartBeatCompleted() then reads that map: a halt entry comes first,
 * then the ads switch, then the numbers and promotions. The results live in the ZEB_AD_INFO
 * instance and in the list behind zeb_promoteList(), both changed in place on the main thread.
 */
#include "zeb/publish/ZebHeartBeat.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/io/SettingsStore.h"
#include "engine/net/HttpClient.h"
#include "engine/runtime/Scheduler.h"
#include "engine/runtime/SceneRunner.h"
#include "zeb/ZebConfig.h"
#include "zeb/platform/ZebData.h"
#include "zeb/platform/ZebRand.h"
#include "zeb/platform/ZebText.h"
#include "zeb/zebos/ZebOs.h"

// The build's endpoint (ZEB_HEARTBEAT_ENDPOINT_V1, V1-scrambled), generated from the cache
// setting BLOCKGRIN_HEARTBEAT_URL; empty when the build names none.
#include "zeb/ZebHeartBeatEndpoint.inc"

namespace {

constexpr const char* kHeartBeatTag = "HEART_BEAT";
constexpr const char* kHaltTimerKey = "__halt_s__";

// Held in scrambled form, as doPost() expects it; it is decoded only when a request is built.
std::string heartBeatEndpoint = ZEB_HEARTBEAT_ENDPOINT_V1;
bool heartBeatEnabled = true;

std::string scrambledThreeTimes(const std::string& text) {
    return zeb_base64EncodeString(zeb_base64EncodeString(zeb_base64EncodeString(text)));
}

std::string valueOf(const ZebHttpMap& reply, const std::string& key) {
    const auto found = reply.find(key);
    return found == reply.end() ? std::string() : found->second;
}

// A whole number as C's atoi reads it (leading blanks, a sign, digits, anything after ignored),
// held inside the int range where atoi's result would be undefined.
std::int32_t intOf(const ZebHttpMap& reply, const std::string& key) {
    const std::string text = valueOf(reply, key);
    errno = 0;
    // strtoll stops at its own limits on overflow, so even a number too long for long long ends up
    // clamped below: "3000000000" gives 2147483647, "40s" gives 40, and a missing entry gives 0.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// The indexes below `count` whose "promote_<i>_appid" entry is in the reply, ascending: the
// promotions worth reading. Found from the reply's own keys, so that a huge count costs nothing.
std::vector<int> promotionIndexes(const ZebHttpMap& reply, std::int32_t count) {
    static const std::string prefix = "promote_";
    static const std::string suffix = "_appid";
    std::vector<int> indexes;
    for (auto entry = reply.lower_bound(prefix); entry != reply.end(); ++entry) {
        const std::string& key = entry->first;
        if (key.compare(0, prefix.size(), prefix) != 0) break;
        // The key must be longer than prefix and suffix together (8 + 6 characters). At 14 no
        // digits would be left, on which stoll throws, and below that the computed length would
        // wrap around. "promote_12_appid" has 16 and leaves "12".
        if (key.size() <= prefix.size() + suffix.size() ||
            key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string digits = key.substr(prefix.size(), key.size() - prefix.size() - suffix.size());
        // At most ten characters, all of them digits, keep stoll from throwing whatever text the
        // reply holds here.
        if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const long long index = std::stoll(digits);
        // Only the form "%d" writes: no leading zeros.
        if (index >= count || std::to_string(index) != digits) continue;
        indexes.push_back(static_cast<int>(index));
    }
    // Key order is text order, where "promote_10_appid" comes before "promote_2_appid"; sorting
    // the numbers puts 2 before 10.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

// Ends the scene runner after a delay of 5 seconds plus a random part from zeb_randFloat(0, 5).
// The timer hangs on the ZEB_AD_INFO instance, so dropping that instance in resetForTests()
// unschedules it too. Without a scheduler nothing is scheduled.
void scheduleHalt() {
    const float delay = 5.0f + zeb_randFloat(0.0f, 5.0f);
    engine::Scheduler* scheduler = engine::SceneRunner::instance().getScheduler();
    if (scheduler == nullptr) return;
    scheduler->schedule([](float) { engine::SceneRunner::instance().end(); }, ZEB_AD_INFO::getInstance(), 0.0f, 0,
                        delay, false, kHaltTimerKey);
}

}  // namespace

// ---- ZebHttpClient ------------------------------------------------------------------------------

ZebHttpClient::ZebHttpClient() {
    setTimeoutForConnect(30);
    setTimeoutForRead(60);
}

ZebHttpClient* ZebHttpClient::getInstance() {
    static ZebHttpClient* instance = new ZebHttpClient();
    return instance;
}

void ZebHttpClient::doPost(const std::string& tag, const std::string& endpoint, const ZebHttpMap& parameters,
                           ZebHttpCompletion completion) {
    ZebHttpClientImpl::getInstance()->doPost(tag, endpoint, parameters, std::move(completion));
}

void ZebHttpClient::setTimeoutForConnect(int seconds) { engine::HttpClient::instance().setTimeoutForConnect(seconds); }

void ZebHttpClient::setTimeoutForRead(int seconds) { engine::HttpClient::instance().setTimeoutForRead(seconds); }

// ---- ZebHttpClientImpl --------------------------------------------------------------------------

ZebHttpClientImpl* ZebHttpClientImpl::getInstance() {
    static ZebHttpClientImpl* instance = new ZebHttpClientImpl();
    return instance;
}

std::string ZebHttpClientImpl::formBody(const ZebHttpMap& parameters) {
    std::string body;
    for (const auto& [key, value] : parameters) {
        // A body that is not empty already holds a pair, since "=" is written even for empty
        // texts, so "&" falls only between pairs: {a: 1, b: 2} gives "a=1&b=2".
        if (!body.empty()) body += '&';
        body += zeb_gbkToUrl(key);
        body += '=';
        body += zeb_gbkToUrl(value);
    }
    return body;
}

ZebHttpMap ZebHttpClientImpl::parseReply(const std::string& body) {
    std::size_t start = 0;
    if (body.size() > 2 && body.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    ZebHttpMap reply;
    const std::string_view text(body);
    // The test is <= so that the text after the last LF is read too, even when it is empty. For
    // "a=1\nb=2\n" the lines start at 0, 4 and 8; the third is empty and makes an entry with an
    // empty key. The next start, 9, is past the size and ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // Without an "=" the position is npos, so the whole line becomes the key and the value is
        // empty; "a=b=c" splits into "a" and "b=c".
        const std::size_t equals = line.find('=');
        const std::string key(line.substr(0, equals));
        const std::string value(equals == std::string_view::npos ? std::string_view() : line.substr(equals + 1));
        // The first line of a key counts: a later one makes no entry.
        reply.try_emplace(zeb_utf8ToGbk(key), zeb_utf8ToGbk(value));
        start = end + 1;
    }
    return reply;
}

void ZebHttpClientImpl::doPost(const std::string& tag, const std::string& endpoint, const ZebHttpMap& parameters,
                               ZebHttpCompletion completion) {
    engine::HttpRequest request;
    request.url = zeb_base64DecodeString(endpoint);
    request.body = formBody(parameters);
    request.tag = tag;
    const double startSec = zeb_timeNowSec();
    // Holds copies of the arguments, because the completion runs after this method has returned
    // and the caller's objects may be gone by then.
    request.completion = [tag, endpoint, parameters, startSec,
                          completion = std::move(completion)](const engine::HttpResponse& response) {
        ZebHttpClientImpl::getInstance()->onHttpRequestCompleted(&response, tag, endpoint, parameters, startSec,
                                                                 completion);
    };
    engine::HttpClient::instance().send(std::move(request));
}

void ZebHttpClientImpl::onHttpRequestCompleted(const engine::HttpResponse* response, const std::string& tag,
                                               const std::string& endpoint, const ZebHttpMap& parameters,
                                               double startSec, const ZebHttpCompletion& completion) {
    if (response == nullptr) return;
    bool succeeded = response->succeeded;
    ZebHttpMap reply;
    // The size is tested before parsing, so an oversized body is never parsed. It is then reported
    // like a failed transfer, though responseCode still carries the response's own status.
    if (succeeded && response->body.size() > kMaxReplyBytes) {
        succeeded = false;
        reply.emplace("error", zeb_format("reply of %zu bytes, more than the %zu read", response->body.size(),
                                          kMaxReplyBytes));
    } else if (succeeded) {
        reply = parseReply(response->body);
    } else {
        reply.emplace("error", response->errorText);
    }
    const float elapsed = static_cast<float>(zeb_timeNowSec() - startSec);
    if (completion) completion(tag, endpoint, succeeded, response->responseCode, elapsed, parameters, reply);
}

// ---- ZEB_AD_INFO ----------------------------------------------------------------------------

namespace {

// Kept outside getInstance(), not as a local static, so that resetForTests() can drop it and a
// later call builds a new one.
ZEB_AD_INFO* adInfoInstance = nullptr;

// Writes the low byte first, whatever the machine's byte order: 300 is 0x12C and becomes 2C 01 00
// 00. The shift works on the unsigned value, so negative numbers keep their bit pattern and
// getInt() restores them.
void putInt(std::vector<std::uint8_t>& bytes, int offset, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(offset + i)] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::int32_t getInt(const std::uint8_t* bytes, int offset) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

}  // namespace

ZEB_AD_INFO::ZEB_AD_INFO() { load(); }

ZEB_AD_INFO* ZEB_AD_INFO::getInstance() {
    if (adInfoInstance == nullptr) adInfoInstance = new ZEB_AD_INFO();
    return adInfoInstance;
}

void ZEB_AD_INFO::resetForTests() {
    if (adInfoInstance == nullptr) return;
    if (engine::Scheduler* scheduler = engine::SceneRunner::instance().getScheduler())
        scheduler->unscheduleAllForTarget(adInfoInstance);
    adInfoInstance->release();
    adInfoInstance = nullptr;
}

std::vector<std::uint8_t> ZEB_AD_INFO::encode(const Record& record) {
    // Starting from zeros keeps bytes 1 to 3 at 0. The offsets must match those in decode(), and
    // moving one would misread records that are already stored.
    std::vector<std::uint8_t> bytes(kRecordSize, 0);
    bytes[0] = record.serverAd;
    putInt(bytes, 4, record.secBetweenAd);
    putInt(bytes, 8, record.promoteAlert);
    putInt(bytes, 12, record.chartboostPercent);
    putInt(bytes, 16, record.chartboostEnable);
    putInt(bytes, 20, record.admobPercent);
    putInt(bytes, 24, record.admobEnable);
    putInt(bytes, 28, record.bootHappyTime);
    return bytes;
}

bool ZEB_AD_INFO::decode(const std::uint8_t* bytes, int size, Record& record) {
    if (bytes == nullptr || size != kRecordSize) return false;
    record.serverAd = bytes[0];
    record.secBetweenAd = getInt(bytes, 4);
    record.promoteAlert = getInt(bytes, 8);
    record.chartboostPercent = getInt(bytes, 12);
    record.chartboostEnable = getInt(bytes, 16);
    record.admobPercent = getInt(bytes, 20);
    record.admobEnable = getInt(bytes, 24);
    record.bootHappyTime = getInt(bytes, 28);
    return true;
}

void ZEB_AD_INFO::load() {
    // Defaults first: decode() leaves the record alone unless it is told of exactly 32 bytes, so
    // without a usable stored record these values remain.
    record = Record();
    std::uint8_t bytes[kRecordSize] = {};
    const int size = zeb_dataLoad(kRecordKey, bytes, kRecordSize);
    decode(bytes, size, record);
}

void ZEB_AD_INFO::save() const {
    const std::vector<std::uint8_t> bytes = encode(record);
    zeb_dataSave(kRecordKey, bytes.data(), kRecordSize);
    engine::SettingsStore::instance().flush();
}

// ---- The heartbeat ------------------------------------------------------------------------------

std::vector<ZebManagerInfo>& zeb_promoteList() {
    static std::vector<ZebManagerInfo> list;
    return list;
}

// Scrambles the URL as the counterpart of the decoding in ZebHttpClientImpl::doPost(). An empty
// URL stays an empty string, because that is what zeb_httpSendHeartBeat() tests for.
void zeb_httpSetHeartBeatURL(const std::string& url) {
    heartBeatEndpoint = url.empty() ? std::string() : zeb_base64EncodeString(url);
}

std::string zeb_httpGetHeartBeatEndpoint() { return heartBeatEndpoint; }

void zeb_httpSetHeartBeatEnabled(bool enabled) { heartBeatEnabled = enabled; }

bool zeb_httpIsHeartBeatEnabled() { return heartBeatEnabled; }

void zeb_httpResetForTests() {
    heartBeatEndpoint = ZEB_HEARTBEAT_ENDPOINT_V1;
    heartBeatEnabled = true;
}

ZebHttpMap zeb_httpHeartBeatParameters() {
    const std::pair<const char*, std::wstring (*)()> facts[] = {
        {"app_id", zeb_platform_get_app_id},
        {"device_id", zeb_platform_get_device_id},
        {"device_manufacturer", zeb_platform_get_device_manufacturer},
        {"device_model", zeb_platform_get_device_model},
        {"exe_file", zeb_platform_get_exe_file},
        {"app_title", zeb_platform_get_app_title},
        {"app_version", zeb_platform_get_app_version},
        {"os_type", zeb_platform_get_os_type},
        {"os_version", zeb_platform_get_os_version},
        {"os_lang", zeb_platform_get_lang},
        {"os_country", zeb_platform_get_country},
        {"os_timezone", zeb_platform_get_timezone_minute},
        {"os_localedate", zeb_platform_get_localedate},
        {"os_localetime", zeb_platform_get_localetime},
        {"os_localeweekday", zeb_platform_get_localeweekday},
    };
    ZebHttpMap parameters;
    for (const auto& [key, fact] : facts) parameters[key] = zeb_wcharToGbk(fact());
    parameters["zeb_major"] = zeb_format("%d", ZEB_VERSION_MAJOR);
    parameters["zeb_minor"] = zeb_format("%d", ZEB_VERSION_MINOR);
    return parameters;
}

void zeb_httpSendHeartBeat() {
    if (!heartBeatEnabled || heartBeatEndpoint.empty()) return;
    ZebHttpClient::getInstance()->doPost(kHeartBeatTag, heartBeatEndpoint, zeb_httpHeartBeatParameters(),
                                         zeb_httpHeartBeatCompleted);
}

void zeb_httpHeartBeatCompleted(const std::string& /*tag*/, const std::string& /*endpoint*/, bool succeeded,
                                long /*responseCode*/, float /*elapsedSec*/, const ZebHttpMap& /*parameters*/,
                                const ZebHttpMap& reply) {
    // A failed request leaves the settings and the promotion list as they were.
    if (!succeeded) return;

    // The entry's key and its "off" value are both compared in scrambled form, three passes deep,
    // so the two texts are worked out once and kept.
    static const std::string haltKey = scrambledThreeTimes("halt");
    static const std::string haltOff = scrambledThreeTimes("false");
    const auto halt = reply.find(haltKey);
    // No halt entry means carry on; with one, any value other than the scrambled "false" halts, an
    // empty one included. Nothing else in such a reply is applied.
    if (halt != reply.end() && halt->second != haltOff) {
        scheduleHalt();
        return;
    }

    __ZEBLOG(__FILE__, __LINE__)("\nReceived http %d\n", static_cast<int>(reply.size()));
    ZEB_AD_INFO* info = ZEB_AD_INFO::getInstance();
    info->resetToDefaults();
    std::vector<ZebManagerInfo>& promotions = zeb_promoteList();
    // Only the exact text "true" keeps ads on; a missing entry, different case or a trailing CR
    // switches them off and empties the list.
    if (valueOf(reply, "server_ad") != "true") {
        info->record.serverAd = 0;
        promotions.clear();
        return;
    }

    // serverAd is already 1 from the reset above. The numbers are taken as sent, and one that is
    // missing from the reply becomes 0, not its default.
    ZEB_AD_INFO::Record& record = info->record;
    record.promoteAlert = intOf(reply, "promote_alert");
    record.secBetweenAd = intOf(reply, "sec_between_ad");
    record.chartboostPercent = intOf(reply, "v2_chartboost_percent");
    record.chartboostEnable = intOf(reply, "v2_chartboost_enable");
    record.admobPercent = intOf(reply, "v2_admob_percent");
    record.admobEnable = intOf(reply, "v2_admob_enable");
    record.bootHappyTime = intOf(reply, "boothappytime");
    const std::int32_t count = intOf(reply, "promote_infos_size");
    // The list is rebuilt from nothing, so the shown marks of earlier promotions are lost and a
    // new cycle begins with each such reply.
    promotions.clear();
    if (count == 0) return;

    for (const int i : promotionIndexes(reply, count)) {
        const std::string prefix = zeb_format("promote_%d", i);
        ZebManagerInfo promotion;
        promotion.appId = valueOf(reply, prefix + "_appid");
        promotion.yesButton = valueOf(reply, prefix + "_yesbtn");
        promotion.noButton = valueOf(reply, prefix + "_nobtn");
        promotion.title = valueOf(reply, prefix + "_title");
        promotion.text = valueOf(reply, prefix + "_text");
        promotion.url = valueOf(reply, prefix + "_url");
        const bool complete = !promotion.appId.empty() && !promotion.yesButton.empty() &&
                              !promotion.noButton.empty() && !promotion.title.empty() && !promotion.text.empty() &&
                              !promotion.url.empty();
        if (!complete) continue;
        // The page is opened in a browser: only web links are taken.
        if (!zeb_osIsWebURL(promotion.url)) {
            __ZEBLOG(__FILE__, __LINE__)("heartbeat: promotion %d dropped, not a web link\n", i);
            continue;
        }
        promotions.push_back(std::move(promotion));
    }
    info->save();
}
