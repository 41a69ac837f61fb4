/*
 * Exercises the HTTP client over real sockets against a small server that runs in the same
 * process. Collector builds requests whose completions store what arrives; a test sends them,
 * blocks until the transfers have finished, then dispatches, and only that last step runs the
 * completions on the test's own thread. The server's handlers run on other threads and meet the
 * test through one mutex and one condition variable, which lets a test hold a reply back or prove
 * that several requests overlap.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

// A cpp-httplib server on 127.0.0.1 with the routes the tests need.
class LoopbackServer {
public:
    LoopbackServer() {
        server_.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.body, "text/plain");
        });
        server_.Post("/big", [](const httplib::Request&, httplib::Response& response) {
            // One byte over the client's cap, so the smallest body it has to refuse.
            response.set_content(std::string(HttpClient::kMaxBodyBytes + 1, 'b'), "text/plain");
        });
        // Replies only when the test lets it (or the server stops): a silent server.
        server_.Post("/stall", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            // Counted before the wait below, so that waitUntilStalled() returns once the request
            // is inside the handler, not merely sent.
            ++stalled_;
            changed_.notify_all();
            // The wait gives up the mutex while it sleeps, so other handlers and the destructor
            // can still take it. released_ never goes back to false.
            changed_.wait(lock, [this] { return released_; });
            response.set_content("late", "text/plain");
        });
        // Replies "together" once `gatherCount_` requests are inside at the same time. The
        // bound only keeps a broken client from hanging the test; it plays no part in passing.
        server_.Post("/gather", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            ++gathered_;
            changed_.notify_all();
            // With a count of 4 the first three handlers sleep here and the fourth raises
            // gathered_ to 4 and wakes them. The number never goes down, so a handler that leaves
            // early does not spoil the condition for those still waking.
            bool together = changed_.wait_for(lock, std::chrono::seconds(20), [this] { return gathered_ >= gatherCount_; });
            response.set_content(together ? "together" : "alone", "text/plain");
        });
        // 64 MiB, well above the 8 MiB upload that the large-body test sends.
        server_.set_payload_max_length(64u << 20);
        // Bound here and not on the server's thread, so port_ is set, and url() usable, as soon as
        // the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LoopbackServer() {
        {
            // Handlers stuck in "/stall" must be let go before the join below, because the
            // listening thread waits for its handlers to return. Setting the flag under the lock
            // keeps a handler that has just tested it from missing the wake-up.
            std::lock_guard lock(mutex_);
            released_ = true;
            changed_.notify_all();
        }
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    void waitUntilStalled(int count) {
        std::unique_lock lock(mutex_);
        // There is no time limit: the call blocks for good if fewer than `count` requests ever
        // reach "/stall".
        changed_.wait(lock, [&] { return stalled_ >= count; });
    }
    // Written without the mutex, so it has to be called before the first "/gather" request is
    // sent.
    void setGatherCount(int count) { gatherCount_ = count; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    // Guards released_, stalled_ and gathered_, which handlers on several threads share with the
    // test.
    std::mutex mutex_;
    // Waiters with different conditions share it, hence notify_all: waking just one could pick a
    // waiter whose condition is still false.
    std::condition_variable changed_;
    bool released_ = false;
    int stalled_ = 0;
    int gathered_ = 0;
    int gatherCount_ = 1;
};

// A loopback port with nothing listening on it.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port stays 0 and bind picks a free one; getsockname then tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The socket was bound but never listened, and is closed by now, so a connection to this port
    // is refused at once instead of timing out.
    return ntohs(address.sin_port);
}

// Collects the responses a client delivers, with the thread each arrived on.
struct Collector {
    std::vector<HttpResponse> responses;
    // Entry i belongs to responses[i]. Neither vector is locked, since completions run on the
    // thread that dispatches.
    std::vector<std::thread::id> threads;
    HttpRequest request(const std::string& url, const std::string& body, const std::string& tag) {
        HttpRequest request;
        request.url = url;
        request.body = body;
        request.tag = tag;
        // Holds a pointer to this collector, which therefore must stay in place until the request
        // has been dispatched or dropped.
        request.completion = [this](const HttpResponse& response) {
            responses.push_back(response);
            threads.push_back(std::this_thread::get_id());
        };
        return request;
    }
    // The first response with that tag, or null. It points into the vector, so a response
    // delivered later may invalidate it.
    const HttpResponse* byTag(const std::string& tag) const {
        for (const auto& response : responses) {
            if (response.tag == tag) return &response;
        }
        return nullptr;
    }
};

TEST(HttpClient, ReplyErrorStatusAndRefusedConnectionReachTheirCompletions) {
    LoopbackServer server;
    HttpClient client;
    Collector collector;
    // The body holds an escape that is not valid UTF-8 when decoded; it must come back byte for
    // byte, neither decoded nor escaped again.
    client.send(collector.request(server.url("/echo"), "app_id=7&os_lang=zh%E4", "reply"));
    // The server has no such route and answers 404: the transfer itself works, yet the response
    // must count as failed.
    client.send(collector.request(server.url("/missing"), "x", "404"));
    client.send(collector.request("http://127.0.0.1:" + std::to_string(closedPort()) + "/", "x", "refused"));
    client.send(collector.request("file:///etc/passwd", "", "not-http"));
    EXPECT_EQ(client.pendingCount(), 4u);

    client.waitUntilCompleted(4);
    EXPECT_TRUE(collector.responses.empty()) << "nothing runs before the main thread dispatches";
    EXPECT_EQ(client.dispatchCompleted(), 4u);
    EXPECT_EQ(client.pendingCount(), 0u);
    ASSERT_EQ(collector.responses.size(), 4u);
    for (auto id : collector.threads) EXPECT_EQ(id, std::this_thread::get_id());

    const HttpResponse* reply = collector.byTag("reply");
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->succeeded);
    EXPECT_EQ(reply->responseCode, 200);
    EXPECT_EQ(reply->body, "app_id=7&os_lang=zh%E4");
    EXPECT_EQ(reply->errorText, "");

    const HttpResponse* missing = collector.byTag("404");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->succeeded);
    EXPECT_EQ(missing->responseCode, 404);
    EXPECT_NE(missing->errorText.find("404"), std::string::npos);

    // In both cases no HTTP status was ever received, so the code stays 0 and the error text alone
    // tells what happened.
    for (const char* tag : {"refused", "not-http"}) {
        const HttpResponse* failed = collector.byTag(tag);
        ASSERT_TRUE(failed) << tag;
        EXPECT_FALSE(failed->succeeded) << tag;
        EXPECT_EQ(failed->responseCode, 0) << tag;
        EXPECT_FALSE(failed->errorText.empty()) << tag;
    }
    EXPECT_EQ(client.dispatchCompleted(), 0u);
}

TEST(HttpClient, ServerThatStallsPastTheReadTimeoutFails) {
    LoopbackServer server;
    HttpClient client;
    // One second instead of the default 60 keeps the test short; the handler itself stays blocked
    // until the server is destroyed.
    client.setTimeoutForRead(1);
    Collector collector;
    client.send(collector.request(server.url("/stall"), "x", "stall"));
    client.waitUntilCompleted(1);
    client.dispatchCompleted();
    ASSERT_EQ(collector.responses.size(), 1u);
    EXPECT_FALSE(collector.responses[0].succeeded);
    EXPECT_EQ(collector.responses[0].responseCode, 0);
    EXPECT_FALSE(collector.responses[0].errorText.empty());
}

TEST(HttpClient, LargeBodiesGoBothWaysUpToTheCap) {
    LoopbackServer server;
    HttpClient client;
    Collector collector;
    std::string large(8u << 20, 0);
    // The letters repeat every 26 bytes, which does not divide a power-of-two buffer size, so a
    // lost or swapped buffer shifts the pattern and shows up in the comparison.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 26);
    // cpp-httplib caps form-encoded bodies, so this one says it is plain bytes.
    HttpRequest upload = collector.request(server.url("/echo"), large, "large");
    upload.headers.push_back("Content-Type: application/octet-stream");
    client.send(std::move(upload));
    client.send(collector.request(server.url("/big"), "", "too-large"));
    client.waitUntilCompleted(2);
    client.dispatchCompleted();
    ASSERT_EQ(collector.responses.size(), 2u);
    const HttpResponse* echoed = collector.byTag("large");
    ASSERT_TRUE(echoed);
    EXPECT_TRUE(echoed->succeeded) << echoed->responseCode << " " << echoed->errorText;
    // Compared inside EXPECT_TRUE so that a failure prints the size and not two strings of 8 MiB.
    EXPECT_TRUE(echoed->body == large) << "echoed " << echoed->body.size() << " bytes";
    const HttpResponse* refused = collector.byTag("too-large");
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->succeeded);
    // What had arrived before the cap was hit is not handed over as if it were a reply.
    EXPECT_TRUE(refused->body.empty());
    EXPECT_NE(refused->errorText.find("larger"), std::string::npos) << refused->errorText;
}

TEST(HttpClient, SeveralRequestsAreInFlightAtOnce) {
    LoopbackServer server;
    server.setGatherCount(4);
    HttpClient client;
    Collector collector;
    // If the client sent them one after another, the first would find gathered_ at 1 of 4, wait
    // out its 20 seconds and be answered "alone".
    for (int i = 0; i < 4; ++i) client.send(collector.request(server.url("/gather"), "", std::to_string(i)));
    client.waitUntilCompleted(4);
    client.dispatchCompleted();
    ASSERT_EQ(collector.responses.size(), 4u);
    for (const auto& response : collector.responses) EXPECT_EQ(response.body, "together") << response.tag;
}

TEST(HttpClient, ShutdownDoesNotHangOnASilentServer) {
    LoopbackServer server;
    HttpClient client;  // read timeout 60 s: only the shutdown can end the transfer
    Collector collector;
    client.send(collector.request(server.url("/stall"), "x", "stuck"));
    // Makes sure that the shutdown meets a transfer in progress and not one still waiting to
    // start.
    server.waitUntilStalled(1);
    client.shutdown();
    // The request is dropped: it no longer counts as pending and its completion never runs.
    EXPECT_EQ(client.pendingCount(), 0u);
    EXPECT_EQ(client.dispatchCompleted(), 0u);
    EXPECT_TRUE(collector.responses.empty());

    // The client works again after a shutdown.
    client.send(collector.request(server.url("/echo"), "again", "again"));
    client.waitUntilCompleted(1);
    client.dispatchCompleted();
    ASSERT_EQ(collector.responses.size(), 1u);
    EXPECT_EQ(collector.responses[0].body, "again");
}

TEST(HttpClient, FrameLoopDeliversCompletionsAtTheStartOfAFrame) {
    LoopbackServer server;
    engine::HeadlessRunner runner;
    HttpClient client;
    client.attachToFrameLoop();
    client.attachToFrameLoop();  // once is enough
    auto& frames = engine::SceneRunner::instance();
    std::vector<unsigned long long> deliveredInFrame;
    for (const char* tag : {"a", "b"}) {
        HttpRequest request;
        request.url = server.url("/echo");
        request.body = tag;
        request.tag = tag;
        request.completion = [&](const HttpResponse& response) {
            EXPECT_TRUE(response.succeeded);
            deliveredInFrame.push_back(frames.getFrameCount());
        };
        client.send(std::move(request));
    }
    client.waitUntilCompleted(2);
    EXPECT_TRUE(deliveredInFrame.empty()) << "finished transfers wait for a frame";
    const unsigned long long before = frames.getFrameCount();
    runner.stepFrames(1);
    // The frame count has already moved on when completions run: if it was 5 before the step, both
    // record 6. Both arriving in one frame shows that a single dispatch empties the queue.
    EXPECT_EQ(deliveredInFrame, (std::vector<unsigned long long>{before + 1, before + 1}));
    runner.stepFrames(2);
    EXPECT_EQ(deliveredInFrame.size(), 2u) << "each completion runs once";
}

TEST(HttpClient, TimeoutsDefaultAndClamp) {
    HttpClient client;
    EXPECT_EQ(client.getTimeoutForConnect(), 30);
    EXPECT_EQ(client.getTimeoutForRead(), 60);
    client.setTimeoutForConnect(5);
    client.setTimeoutForRead(0);
    EXPECT_EQ(client.getTimeoutForConnect(), 5);
    // The 0 set above is raised to the lower bound of one second.
    EXPECT_EQ(client.getTimeoutForRead(), 1);
}

}  // namespace
