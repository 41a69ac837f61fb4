#pragma once
// The heartbeat exchange with the publishing server: the app reports itself (device and app
// facts, a form-encoded POST) and the reply (key=value lines) steers its ads and promotions.
//
// - ZebHttpClient is the framework's HTTP facade on the engine's client: the transfer runs on the
//   engine's network thread and every completion runs on the main thread, in the frame loop.
// - ZEB_AD_INFO holds the server's ad settings; its 32-byte record persists in the settings
//   store under "_manager_data_".
// - The promotion list holds the other apps the server asks to promote; it is rebuilt from every
//   successful reply and never saved.
// Everything but the transfer itself belongs to the main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
struct HttpResponse;
}

// Request parameters and reply entries: key order, GBK texts.
using ZebHttpMap = std::map<std::string, std::string>;

// Called once per request, on the main thread: tag, endpoint (as passed to doPost), succeeded
// (a 2xx reply arrived in full), HTTP status (0 without a reply), seconds since the request was
// made, the request parameters and the reply entries ({"error": why} on failure).
using ZebHttpCompletion = std::function<void(const std::string& tag, const std::string& endpoint, bool succeeded,
                                             long responseCode, float elapsedSec, const ZebHttpMap& parameters,
                                             const ZebHttpMap& reply)>;

// The framework's HTTP facade (process-wide). Creating it sets the engine client's timeouts to
// 30 s for connecting and 60 s for reading.
class ZebHttpClient : public engine::Ref {
public:
    static ZebHttpClient* getInstance();

    // Posts the parameters to the endpoint (V1-scrambled base64 of the URL); returns at once.
    void doPost(const std::string& tag, const std::string& endpoint, const ZebHttpMap& parameters,
                ZebHttpCompletion completion);
    // The engine client's timeouts in seconds (process-wide).
    void setTimeoutForConnect(int seconds);
    void setTimeoutForRead(int seconds);

private:
    ZebHttpClient();
};

// Builds the requests and receives their replies (stateless, process-wide).
class ZebHttpClientImpl : public engine::Ref {
public:
    static ZebHttpClientImpl* getInstance();

    // Sends the POST: the body is every parameter in key order as key=value joined by "&", both
    // URL-encoded from GBK through UTF-8.
    void doPost(const std::string& tag, const std::string& endpoint, const ZebHttpMap& parameters,
                ZebHttpCompletion completion);
    // Replies larger than this fail (the completion gets succeeded false and an "error" entry):
    // a heartbeat reply is a few kilobytes, and parsing one of the engine's largest bodies would
    // hold up the frame loop for most of a second and take a hundred megabytes.
    static constexpr std::size_t kMaxReplyBytes = 256 * 1024;

    // Turns the engine's response into the reply entries and calls the completion.
    void onHttpRequestCompleted(const engine::HttpResponse* response, const std::string& tag,
                                const std::string& endpoint, const ZebHttpMap& parameters, double startSec,
                                const ZebHttpCompletion& completion);

    // The reply entries of a body: an optional UTF-8 byte-order mark dropped, one entry per LF
    // line, key before the first "=" and value after it (CR kept), the first of a key kept,
    // both converted from UTF-8 to GBK.
    static ZebHttpMap parseReply(const std::string& body);
    // The request body of the parameters.
    static std::string formBody(const ZebHttpMap& parameters);

private:
    ZebHttpClientImpl() = default;
};

// The server's ad settings (process-wide). Starts from the stored record, or the defaults.
class ZEB_AD_INFO : public engine::Ref {
public:
    static ZEB_AD_INFO* getInstance();

    // The 32-byte record: little-endian int32 fields after the switch byte and 3 zero bytes.
    struct Record {
        std::uint8_t serverAd = 1;        // "server_ad": ads on (1) or off (0)
        std::int32_t secBetweenAd = 40;   // "sec_between_ad"
        std::int32_t promoteAlert = 1;    // "promote_alert"
        std::int32_t chartboostPercent = 1000;
        std::int32_t chartboostEnable = 1;
        std::int32_t admobPercent = 1000;
        std::int32_t admobEnable = 1;
        std::int32_t bootHappyTime = 300;  // "boothappytime": seconds without ads after launch
    };
    static constexpr int kRecordSize = 32;
    static constexpr const char* kRecordKey = "_manager_data_";

    Record record;

    // The record's 32 bytes, and back (false, record unchanged, for another size).
    static std::vector<std::uint8_t> encode(const Record& record);
    static bool decode(const std::uint8_t* bytes, int size, Record& record);
    // Back to the defaults (in memory only).
    void resetToDefaults() { record = Record(); }
    // Loads the stored record when one of 32 bytes is there.
    void load();
    // Saves the record and flushes the settings store.
    void save() const;

    // For tests: drops the instance, so the next getInstance() starts from the store again.
    static void resetForTests();

private:
    ZEB_AD_INFO();
};

// One promotion: the other app, the dialog's texts (GBK) and its page.
struct ZebManagerInfo {
    std::string appId;
    std::string yesButton;
    std::string noButton;
    std::string title;
    std::string text;
    std::string url;
    bool shown = false;
};

// The promotion list, in reply order (process-wide).
std::vector<ZebManagerInfo>& zeb_promoteList();

// Sends one heartbeat to the configured endpoint; returns at once, the reply is applied later.
// Nothing is sent while the heartbeat is switched off or no endpoint is configured.
void zeb_httpSendHeartBeat();
// The request parameters of a heartbeat (device and app facts, framework version).
ZebHttpMap zeb_httpHeartBeatParameters();
// Applies a heartbeat reply (the completion zeb_httpSendHeartBeat passes on).
void zeb_httpHeartBeatCompleted(const std::string& tag, const std::string& endpoint, bool succeeded,
                                long responseCode, float elapsedSec, const ZebHttpMap& parameters,
                                const ZebHttpMap& reply);

// The endpoint: the build's (V1-scrambled) unless replaced; an empty URL means none.
void zeb_httpSetHeartBeatURL(const std::string& url);
std::string zeb_httpGetHeartBeatEndpoint();
// Switches the heartbeat off (--no-network) or on.
void zeb_httpSetHeartBeatEnabled(bool enabled);
bool zeb_httpIsHeartBeatEnabled();
// For tests: the build's endpoint, switched on.
void zeb_httpResetForTests();
