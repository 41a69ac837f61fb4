#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
#include <set>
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
            response.set_content(std::string(HttpClient::kMaxBodyBytes + 1, 'b'), "text/plain");
        });
        // Replies only when the test lets it (or the server stops): a silent server.
        server_.Post("/stall", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            ++stalled_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
            response.set_content("late", "text/plain");
        });
        // Replies "together" once `gatherCount_` requests are inside at the same time. The
        // bound only keeps a broken client from hanging the test; it plays no part in passing.
        server_.Post("/gather", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            ++gathered_;
            changed_.notify_all();
            bool together = changed_.wait_for(lock, std::chrono::seconds(20), [this] { return gathered_ >= gatherCount_; });
            response.set_content(together ? "together" : "alone", "text/plain");
        });
        server_.set_payload_max_length(64u << 20);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LoopbackServer() {
        {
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
        changed_.wait(lock, [&] { return stalled_ >= count; });
    }
    void setGatherCount(int count) { gatherCount_ = count; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    int stalled_ = 0;
    int gathered_ = 0;
    int gatherCount_ = 1;
};

// A bare TCP server on 127.0.0.1 that reads each request in full and then hands the connection
// to a script, which writes what it likes (a cut reply, a trickle, a late reply); the connection
// is closed when the script returns. Connections are served one after another.
class ScriptedServer {
public:
    // The script gets the socket and the request's path; `stopping()` tells it to give up.
    using Script = std::function<void(int fd, const std::string& path)>;

    explicit ScriptedServer(Script script) : script_(std::move(script)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 512);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Waits up to `seconds`, or less when the server stops; true when it stopped.
    bool pauseOrStop(double seconds) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
    }
    static bool writeAll(int fd, const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t put = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (put <= 0) return false;
            done += static_cast<std::size_t>(put);
        }
        return true;
    }

private:
    void serve() {
        for (;;) {
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            std::string path;
            if (readRequest(fd, path)) script_(fd, path);
            // Closing with the request read in full gives the client an orderly end of stream.
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
        }
    }
    static bool readRequest(int fd, std::string& path) {
        std::string request;
        char chunk[4096];
        std::size_t headerEnd;
        while ((headerEnd = request.find("\r\n\r\n")) == std::string::npos) {
            ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0) return false;
            request.append(chunk, static_cast<std::size_t>(got));
        }
        std::size_t bodyLength = 0;
        std::size_t field = request.find("Content-Length: ");
        if (field != std::string::npos && field < headerEnd) bodyLength = std::stoul(request.substr(field + 16));
        while (request.size() < headerEnd + 4 + bodyLength) {
            ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0) return false;
            request.append(chunk, static_cast<std::size_t>(got));
        }
        const std::size_t start = request.find(' ') + 1;
        path = request.substr(start, request.find(' ', start) - start);
        return true;
    }

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
};

// A loopback port with nothing listening on it.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Collects the responses a client delivers, with the thread each arrived on.
struct Collector {
    std::vector<HttpResponse> responses;
    std::vector<std::thread::id> threads;
    HttpRequest request(const std::string& url, const std::string& body, const std::string& tag) {
        HttpRequest request;
        request.url = url;
        request.body = body;
        request.tag = tag;
        request.completion = [this](const HttpResponse& response) {
            responses.push_back(response);
            threads.push_back(std::this_thread::get_id());
        };
        return request;
    }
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
    client.send(collector.request(server.url("/echo"), "app_id=7&os_lang=zh%E4", "reply"));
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
    EXPECT_TRUE(echoed->body == large) << "echoed " << echoed->body.size() << " bytes";
    const HttpResponse* refused = collector.byTag("too-large");
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->succeeded);
    EXPECT_TRUE(refused->body.empty());
    EXPECT_NE(refused->errorText.find("larger"), std::string::npos) << refused->errorText;
}

TEST(HttpClient, SeveralRequestsAreInFlightAtOnce) {
    LoopbackServer server;
    server.setGatherCount(4);
    HttpClient client;
    Collector collector;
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
    server.waitUntilStalled(1);
    client.shutdown();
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
    EXPECT_EQ(client.getTimeoutForRead(), 1);
}

// Replies cut at every byte: only the whole reply succeeds. The reply of neither length nor
// chunks ends with the connection, so once its headers are complete any cut is its end.
TEST(HttpClient, RepliesCutAtAnyByteBeforeTheirEndFail) {
    struct Reply {
        const char* kind;
        std::string bytes;
        std::size_t failBelow;    // cuts before this offset must fail
        std::size_t succeedFrom;  // cuts at or after this offset are whole replies
        std::string body;
    };
    const std::string lengthReply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 11\r\n\r\nserver_ad=1";
    const std::string chunkedReply =
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nserver\r\n5\r\n_ad=1\r\n0\r\n\r\n";
    const std::string closeReply = "HTTP/1.1 200 OK\r\nConnection: close\r\nX-A: b\r\n\r\nserver_ad=1";
    const Reply replies[] = {
        {"length", lengthReply, lengthReply.size(), lengthReply.size(), "server_ad=1"},
        // The last chunk's line ends the body; what follows closes an empty trailer, which the
        // client may or may not wait for.
        {"chunked", chunkedReply, chunkedReply.size() - 2, chunkedReply.size(), "server_ad=1"},
        {"close", closeReply, closeReply.find("\r\n\r\n") + 4, closeReply.find("\r\n\r\n") + 4, ""},
    };
    ScriptedServer server([&](int fd, const std::string& path) {
        // "/<kind>/<cut>": the first <cut> bytes of that reply.
        const std::size_t slash = path.find('/', 1);
        const std::string kind = path.substr(1, slash - 1);
        const std::size_t cut = std::stoul(path.substr(slash + 1));
        for (const auto& reply : replies) {
            if (kind == reply.kind) ScriptedServer::writeAll(fd, reply.bytes.substr(0, cut));
        }
    });
    HttpClient client;
    Collector collector;
    for (const auto& reply : replies) {
        for (std::size_t cut = 0; cut <= reply.bytes.size(); ++cut) {
            const std::string name = std::string("/") + reply.kind + "/" + std::to_string(cut);
            client.send(collector.request(server.url(name), "x", name));
        }
    }
    const std::size_t sent = client.pendingCount();
    client.waitUntilCompleted(sent);
    client.dispatchCompleted();
    ASSERT_EQ(collector.responses.size(), sent);
    for (const auto& reply : replies) {
        for (std::size_t cut = 0; cut <= reply.bytes.size(); ++cut) {
            const std::string name = std::string("/") + reply.kind + "/" + std::to_string(cut);
            const HttpResponse* response = collector.byTag(name);
            ASSERT_TRUE(response) << name;
            if (cut < reply.failBelow) {
                EXPECT_FALSE(response->succeeded) << name << " cut at " << reply.bytes.substr(0, cut);
                EXPECT_FALSE(response->errorText.empty()) << name;
            } else if (cut >= reply.succeedFrom) {
                EXPECT_TRUE(response->succeeded) << name << ": " << response->errorText;
                if (cut == reply.bytes.size() && !reply.body.empty()) EXPECT_EQ(response->body, reply.body) << name;
            }
        }
    }
}

// Before the full reply, the server goes quiet for longer than the read timeout: the timeout
// ends the transfer (within a second of its setting, so before the reply comes).
TEST(HttpClient, ReadTimeoutEndsAStallBeforeALateReply) {
    ScriptedServer server([&server](int fd, const std::string&) {
        if (server.pauseOrStop(3.5)) return;
        ScriptedServer::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nlate");
    });
    HttpClient client;  // connect timeout 30 s: only the read timeout can end the stall in time
    client.setTimeoutForRead(1);
    Collector collector;
    client.send(collector.request(server.url("/"), "app_id=7", "stall"));
    client.waitUntilCompleted(1);
    client.dispatchCompleted();
    ASSERT_EQ(collector.responses.size(), 1u);
    EXPECT_FALSE(collector.responses[0].succeeded);
    EXPECT_NE(collector.responses[0].errorText.find("read timeout"), std::string::npos)
        << collector.responses[0].errorText;
}

// A server that trickles a byte at a time never stalls, but the transfer still ends once its
// connect plus read timeouts have passed.
TEST(HttpClient, ATrickleEndsAtTheTransferDeadline) {
    ScriptedServer server([&server](int fd, const std::string&) {
        const std::string body(20, 't');
        if (!ScriptedServer::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n")) return;
        for (char byte : body) {
            if (server.pauseOrStop(0.3) || !ScriptedServer::writeAll(fd, std::string(1, byte))) return;
        }
    });
    HttpClient client;
    client.setTimeoutForConnect(1);
    client.setTimeoutForRead(1);
    Collector collector;
    client.send(collector.request(server.url("/"), "x", "trickle"));
    client.waitUntilCompleted(1);
    client.dispatchCompleted();
    ASSERT_EQ(collector.responses.size(), 1u);
    EXPECT_FALSE(collector.responses[0].succeeded);
    EXPECT_NE(collector.responses[0].errorText.find("timed out"), std::string::npos)
        << collector.responses[0].errorText;
}

// The worker, not the thread that dispatches, frees the body of a large reply.
TEST(HttpClient, LargeReplyBodiesAreFreedOnTheWorker) {
    LoopbackServer server;
    HttpClient client;
    std::promise<std::pair<std::size_t, std::thread::id>> released;
    client.setBodyReleaseObserver(
        [&released](std::size_t bytes) { released.set_value({bytes, std::this_thread::get_id()}); });
    Collector collector;
    HttpRequest request = collector.request(server.url("/echo"), std::string(4u << 20, 'e'), "large");
    request.headers.push_back("Content-Type: application/octet-stream");
    client.send(std::move(request));
    client.waitUntilCompleted(1);
    client.dispatchCompleted();
    ASSERT_EQ(collector.responses.size(), 1u);
    EXPECT_EQ(collector.responses[0].body.size(), 4u << 20);
    auto freed = released.get_future();
    ASSERT_EQ(freed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const auto [bytes, thread] = freed.get();
    EXPECT_EQ(bytes, 4u << 20);
    EXPECT_NE(thread, std::this_thread::get_id());
}

// Runs `body` in a child process that sees `resolvConf` as /etc/resolv.conf (its own mount
// namespace), and `parentSide` in this process while the child runs; returns the child's exit
// status, or -1 when the system allows no such namespace. The fork happens while this process
// runs no other thread of the test's own: a thread caught half-started (holding the allocator's
// or the sanitizer's locks) would leave the child stuck in its first allocation.
int runWithResolver(const std::string& resolvConf, const std::function<int()>& body,
                    const std::function<void()>& parentSide) {
    char file[] = "/tmp/blockgrin-resolv-XXXXXX";
    const int fd = ::mkstemp(file);
    if (fd < 0) return -1;
    const bool written = ::write(fd, resolvConf.data(), resolvConf.size()) == static_cast<ssize_t>(resolvConf.size());
    ::close(fd);
    pid_t child = written ? ::fork() : -1;
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(file, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) {
            ::_exit(77);
        }
        ::_exit(body());
    }
    if (child > 0) parentSide();
    int status = 0;
    if (child > 0) {
        // A child that hangs is ended after a generous bound, so the test fails with a reason
        // instead of running into the test runner's time-out; it plays no part in passing.
        for (int waited = 0; ::waitpid(child, &status, WNOHANG) == 0; ++waited) {
            if (waited == 600) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                status = 0xff00;  // exit status 255: did not finish
                break;
            }
            ::usleep(100 * 1000);
        }
    }
    ::unlink(file);
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) == 77) return -1;
    return WEXITSTATUS(status);
}

// A name server on a loopback address that reads queries and never answers. The resolver sends
// each query again after its timeout (5 s here): a query seen twice means the process was still
// waiting on the lookup that long.
TEST(HttpClient, ShutdownDoesNotWaitForANameLookupThatNeverAnswers) {
    const std::string address = "127.83.71." + std::to_string(2 + ::getpid() % 250);
    const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(53);
    ::inet_pton(AF_INET, address.c_str(), &bound.sin_addr);
    if (::bind(udp, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0) {
        ::close(udp);
        GTEST_SKIP() << "cannot bind a name server on " << address << ":53";
    }
    int seen[2];
    ASSERT_EQ(::pipe(seen), 0);
    std::multiset<std::string> queries;
    std::thread nameServer;
    const int status = runWithResolver(
        "nameserver " + address + "\noptions timeout:5 attempts:2\n",
        [&] {
            HttpClient client;
            client.send(HttpRequest{"http://lookup.blockgrin.invalid./", "x", {}, "dns", nullptr});
            // Wait until the lookup is waiting on the name server (bounded, so that a lookup that
            // never reaches it fails the test rather than hanging it).
            pollfd wait{seen[0], POLLIN, 0};
            char byte;
            if (::poll(&wait, 1, 30 * 1000) != 1 || ::read(seen[0], &byte, 1) != 1) return 2;
            client.shutdown();
            return client.pendingCount() == 0 ? 0 : 3;
        },
        [&] {
            // Queries wait in the bound socket until this reader starts.
            nameServer = std::thread([&] {
                for (;;) {
                    char packet[512];
                    ssize_t got = ::recv(udp, packet, sizeof packet, 0);
                    if (got <= 0) return;
                    if (got < 12) continue;
                    queries.insert(std::string(packet, static_cast<std::size_t>(got)));
                    const char byte = 1;
                    if (::write(seen[1], &byte, 1) != 1) return;
                }
            });
        });
    ::shutdown(udp, SHUT_RDWR);
    ::close(seen[1]);
    if (nameServer.joinable()) nameServer.join();
    ::close(udp);
    ::close(seen[0]);
    if (status < 0) GTEST_SKIP() << "no mount namespace for a private resolver";
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(queries.empty()) << "the lookup never reached the name server";
    for (const auto& query : queries) EXPECT_EQ(queries.count(query), 1u) << "shutdown waited for a resolver retry";
}

}  // namespace
