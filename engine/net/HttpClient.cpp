#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <exception>
#include <map>
#include <string_view>

#include "engine/runtime/Log.h"
#include "engine/runtime/SceneRunner.h"

namespace engine {

struct HttpClient::Transfer {
    HttpRequest request;
    HttpResponse response;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool tooLarge = false;
    bool headersEnded = false;  // the blank line after the final status line and its headers arrived
    const std::atomic<bool>* stopping = nullptr;  // the client's flag, read by the progress callback

    // The read timeout's stall watch, kept by the worker's callbacks once the transfer is connected.
    int readTimeout = 0;
    bool connected = false;
    bool stalled = false;
    curl_off_t sentSoFar = 0;
    std::chrono::steady_clock::time_point lastActivity;

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

namespace {

// How long the worker sleeps at most between two looks at its transfers: the resolution of the
// read timeout.
constexpr int kPollMilliseconds = 200;
// Bodies at least this large are freed on the worker; smaller ones cost nothing worth a hand-over.
constexpr std::size_t kReleaseOnWorkerBytes = 64u << 10;

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<HttpClient::Transfer*>(user);
    const std::size_t bytes = size * count;
    transfer->lastActivity = std::chrono::steady_clock::now();
    if (transfer->response.body.size() + bytes > HttpClient::kMaxBodyBytes) {
        transfer->tooLarge = true;
        return 0;  // makes curl fail the transfer with a write error
    }
    transfer->response.body.append(data, bytes);
    return bytes;
}

// One header line, or the blank line that ends a header block. An informational (1xx) reply
// has its own block, so a new status line starts the watch again.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<HttpClient::Transfer*>(user);
    const std::size_t bytes = size * count;
    transfer->lastActivity = std::chrono::steady_clock::now();
    const std::string_view line(data, bytes);
    if (line.substr(0, 5) == "HTTP/") {
        transfer->headersEnded = false;
    } else if (line == "\r\n" || line == "\n") {
        transfer->headersEnded = true;
    }
    return bytes;
}

// Called by curl during every transfer, also while nothing arrives: aborts on shutdown and when
// a connected transfer has moved no byte for its read timeout. curl's own low-speed check
// averages over several seconds and so fires seconds late; this one does not.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
    auto* transfer = static_cast<HttpClient::Transfer*>(user);
    if (transfer->stopping->load()) return 1;
    const auto now = std::chrono::steady_clock::now();
    if (!transfer->connected) {
        curl_off_t ready = 0;  // microseconds from start until the request could be sent
        if (curl_easy_getinfo(transfer->easy, CURLINFO_PRETRANSFER_TIME_T, &ready) != CURLE_OK || ready <= 0) return 0;
        transfer->connected = true;
        transfer->lastActivity = now;
    }
    if (sent != transfer->sentSoFar) {
        transfer->sentSoFar = sent;
        transfer->lastActivity = now;
    }
    if (now - transfer->lastActivity >= std::chrono::seconds(transfer->readTimeout)) {
        transfer->stalled = true;
        return 1;
    }
    return 0;
}

void initCurlOnce() {
    static const bool ready = [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            logLine("http: libcurl failed to start");
        }
        return true;
    }();
    (void)ready;
}

}  // namespace

HttpClient& HttpClient::instance() {
    static HttpClient& client = []() -> HttpClient& {
        SceneRunner::instance();  // made first, so it is destroyed after the client
        static HttpClient made;
        made.attachToFrameLoop();
        return made;
    }();
    return client;
}

HttpClient::HttpClient() { initCurlOnce(); }

HttpClient::~HttpClient() {
    if (frameHook_ != 0) SceneRunner::instance().removeFrameHook(frameHook_);
    shutdown();
}

void HttpClient::attachToFrameLoop() {
    if (frameHook_ != 0) return;
    frameHook_ = SceneRunner::instance().addFrameHook([this] { dispatchCompleted(); });
}

void HttpClient::setTimeoutForConnect(int seconds) {
    std::lock_guard lock(mutex_);
    connectTimeout_ = seconds > 0 ? seconds : 1;
}

int HttpClient::getTimeoutForConnect() const {
    std::lock_guard lock(mutex_);
    return connectTimeout_;
}

void HttpClient::setTimeoutForRead(int seconds) {
    std::lock_guard lock(mutex_);
    readTimeout_ = seconds > 0 ? seconds : 1;
}

int HttpClient::getTimeoutForRead() const {
    std::lock_guard lock(mutex_);
    return readTimeout_;
}

void HttpClient::send(HttpRequest request) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->response.tag = transfer->request.tag;
    std::lock_guard lock(mutex_);
    // The timeouts in force when the request is sent are the ones it gets.
    CURL* easy = curl_easy_init();
    if (!easy) {
        transfer->response.errorText = "cannot create a transfer";
        ++inFlight_;
        completed_.push_back({std::move(transfer->response), std::move(transfer->request.completion)});
        completedChanged_.notify_all();
        return;
    }
    transfer->easy = easy;
    transfer->stopping = &stopping_;
    transfer->headers = curl_slist_append(nullptr, "Expect:");  // no 100-continue round trip
    for (const auto& header : transfer->request.headers) {
        if (header.find_first_of("\r\n") != std::string::npos) {
            logLine("http: header with a line break dropped (%s)", transfer->request.tag.c_str());
            continue;
        }
        transfer->headers = curl_slist_append(transfer->headers, header.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_URL, transfer->request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->request.body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->request.body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout_));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(connectTimeout_) + readTimeout_);
    transfer->readTimeout = readTimeout_;
    // Cleaning up a transfer does not wait for its name lookup (which may never answer).
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    incoming_.push_back(std::move(transfer));
    ++inFlight_;
    startWorkerLocked();
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpClient::startWorkerLocked() {
    if (worker_.joinable()) return;
    stopping_ = false;
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { work(); });
}

void HttpClient::finish(Transfer& transfer, int curlResult) {
    HttpResponse& response = transfer.response;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &response.responseCode);
    const auto result = static_cast<CURLcode>(curlResult);
    if (transfer.tooLarge) {
        response.errorText = "reply body larger than " + std::to_string(kMaxBodyBytes) + " bytes";
    } else if (transfer.stalled) {
        response.errorText = "no data for " + std::to_string(transfer.readTimeout) + " s (read timeout)";
    } else if (result != CURLE_OK) {
        response.errorText = transfer.errorBuffer[0] ? transfer.errorBuffer : curl_easy_strerror(result);
    } else if (!transfer.headersEnded) {
        // curl reports a connection closed inside the header block as a success.
        response.errorText = "reply ended inside its headers";
    } else if (response.responseCode < 200 || response.responseCode > 299) {
        response.errorText = "HTTP status " + std::to_string(response.responseCode);
    } else {
        response.succeeded = true;
    }
    if (transfer.tooLarge) response.body.clear();
}

void HttpClient::work() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::map<CURL*, std::unique_ptr<Transfer>> running;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            while (!incoming_.empty()) {
                std::unique_ptr<Transfer> transfer = std::move(incoming_.front());
                incoming_.pop_front();
                curl_multi_add_handle(multi, transfer->easy);
                running.emplace(transfer->easy, std::move(transfer));
            }
        }
        int active = 0;
        curl_multi_perform(multi, &active);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto found = running.find(message->easy_handle);
            if (found == running.end()) continue;
            std::unique_ptr<Transfer> transfer = std::move(found->second);
            running.erase(found);
            curl_multi_remove_handle(multi, transfer->easy);
            finish(*transfer, message->data.result);
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            completed_.push_back({std::move(transfer->response), std::move(transfer->request.completion)});
            completedChanged_.notify_all();
        }
        releaseBodies();
        // Sleeps until a socket is ready, curl's next timer is due or send/shutdown/dispatch wakes us.
        curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
    for (auto& [easy, transfer] : running) curl_multi_remove_handle(multi, easy);
    running.clear();
}

void HttpClient::releaseBodies() {
    std::vector<std::string> bodies;
    std::function<void(std::size_t)> observer;
    {
        std::lock_guard lock(mutex_);
        if (released_.empty()) return;
        bodies.swap(released_);
        observer = releaseObserver_;
    }
    for (auto& body : bodies) {
        const std::size_t bytes = body.size();
        std::string().swap(body);
        if (observer) observer(bytes);
    }
}

void HttpClient::setBodyReleaseObserver(std::function<void(std::size_t bytes)> observer) {
    std::lock_guard lock(mutex_);
    releaseObserver_ = std::move(observer);
}

void HttpClient::stopWorker() {
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        if (!worker_.joinable()) return;
        stopping_ = true;
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
        worker = std::move(worker_);
    }
    worker.join();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
    multi_ = nullptr;
}

void HttpClient::shutdown() {
    stopWorker();
    std::lock_guard lock(mutex_);
    incoming_.clear();
    completed_.clear();
    released_.clear();
    inFlight_ = 0;
    stopping_ = false;
    completedChanged_.notify_all();
}

std::size_t HttpClient::dispatchCompleted() {
    std::deque<Completed> ready;
    {
        std::lock_guard lock(mutex_);
        if (completed_.empty()) return 0;
        ready.swap(completed_);
        inFlight_ -= ready.size();
    }
    for (auto& item : ready) {
        if (!item.completion) continue;
        try {
            item.completion(item.response);
        } catch (const std::exception& error) {
            logLine("http: completion of '%s' threw: %s", item.response.tag.c_str(), error.what());
        } catch (...) {
            logLine("http: completion of '%s' threw", item.response.tag.c_str());
        }
    }
    // Freeing a body of many megabytes costs milliseconds of a frame: the worker does it. The
    // completions themselves stay here, since what they capture belongs to this thread.
    std::lock_guard lock(mutex_);
    if (worker_.joinable()) {
        for (auto& item : ready) {
            if (item.response.body.capacity() >= kReleaseOnWorkerBytes) released_.push_back(std::move(item.response.body));
        }
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
    }
    return ready.size();
}

void HttpClient::waitUntilCompleted(std::size_t count) {
    std::unique_lock lock(mutex_);
    completedChanged_.wait(lock, [&] { return completed_.size() >= count || (!worker_.joinable() && inFlight_ == 0); });
}

std::size_t HttpClient::pendingCount() const {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

}  // namespace engine
