#pragma once
// HTTP POST on a worker thread, with the completion delivered back on the main thread.
//
// Transfers run on one worker thread (libcurl's multi interface, so several requests are in
// flight at once). Finished transfers wait in a queue until the main thread calls
// `dispatchCompleted`, which the frame loop does at the start of every frame; completions
// therefore never run on the worker and never outside a frame.
//
// Timeouts: the connect timeout bounds name lookup, TCP and TLS set-up. The read timeout is a
// stall limit: once connected, a transfer that sends and receives no byte for that many seconds
// is aborted (checked several times a second). On top of both, a transfer that has not finished
// after the connect plus the read timeout fails, however steadily bytes trickle in. HTTPS always
// verifies the peer's certificate and host name. Only http:// and https:// URLs are fetched,
// redirects are not followed, and a reply body beyond 16 MiB fails the request.
//
// A reply succeeds only when its header block ended and its body arrived in full (the stated
// length, the chunked end, or the close that ends a reply of neither kind) with a 2xx status.
// The bodies of dispatched replies are freed on the worker, not on the frame thread.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

struct HttpResponse {
    long responseCode = 0;   ///< the HTTP status, 0 when no reply arrived
    std::string body;        ///< the reply body (also for error statuses)
    std::string errorText;   ///< why it failed; "" when it succeeded
    bool succeeded = false;  ///< true when a reply with a 2xx status arrived in full
    std::string tag;         ///< the request's tag
};

struct HttpRequest {
    std::string url;
    std::string body;  ///< sent as the POST body (form-encoded content type unless a header says otherwise)
    std::vector<std::string> headers;  ///< extra header lines, "Name: value"
    std::string tag;   ///< handed back in the response
    std::function<void(const HttpResponse&)> completion;  ///< called on the main thread
};

class HttpClient {
public:
    /// The process-wide client (connect timeout 30 s, read timeout 60 s until set). Its
    /// completions are dispatched by the scene runner's frame loop.
    static HttpClient& instance();

    HttpClient();
    /// Aborts what is in flight (see shutdown).
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Seconds allowed for connecting; applies to requests sent afterwards.
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const;
    /// Seconds a transfer may go without receiving a byte; applies to requests sent afterwards.
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const;

    /// Queues a POST; returns at once. The completion (if any) runs in a later dispatch.
    void send(HttpRequest request);

    /// Runs the completions of finished transfers, in the order they finished, on the calling
    /// thread (the main thread). Returns how many ran.
    std::size_t dispatchCompleted();
    /// Has the scene runner dispatch this client's completions at the start of every frame
    /// (until the client is destroyed). Calling it again does nothing.
    void attachToFrameLoop();
    /// Blocks until at least `count` completions wait for dispatch (for tests and tools).
    void waitUntilCompleted(std::size_t count);
    /// Requests sent and not yet dispatched (in flight or waiting).
    std::size_t pendingCount() const;

    /// Aborts every transfer (even one stuck on a silent server or a name lookup that never
    /// answers: it returns without waiting for the lookup), stops the worker and drops the
    /// completions not yet dispatched. A later send starts a new worker.
    void shutdown();

    /// Called on the worker each time it has freed the body of a dispatched reply, with the
    /// body's size in bytes (for tests and benchmarks; empty by default).
    void setBodyReleaseObserver(std::function<void(std::size_t bytes)> observer);

    /// Largest reply body accepted, in bytes.
    static constexpr std::size_t kMaxBodyBytes = 16u << 20;

    /// One transfer's state (used by the worker and curl's callbacks only).
    struct Transfer;

private:
    void startWorkerLocked();
    void work();
    void finish(Transfer& transfer, int curlResult);
    void stopWorker();
    void releaseBodies();

    mutable std::mutex mutex_;
    std::condition_variable completedChanged_;
    std::deque<std::unique_ptr<Transfer>> incoming_;  // sent, not yet picked up by the worker
    struct Completed {
        HttpResponse response;
        std::function<void(const HttpResponse&)> completion;
    };
    std::deque<Completed> completed_;                  // finished, not yet dispatched
    std::vector<std::string> released_;                // bodies of dispatched replies, for the worker to free
    std::function<void(std::size_t)> releaseObserver_;
    std::size_t inFlight_ = 0;
    std::atomic<bool> stopping_{false};
    void* multi_ = nullptr;  // the worker's CURLM, for waking it
    std::thread worker_;
    int connectTimeout_ = 30;
    int readTimeout_ = 60;
    int frameHook_ = 0;
};

}  // namespace engine
