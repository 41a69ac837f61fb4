#pragma once
// A publishing server on 127.0.0.1 for the heartbeat tests (cpp-httplib), with the faults a real
// one may show: silence, a trickle of a byte a second, an endless body.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HeartBeatServer {
public:
    HeartBeatServer() {
        // Answers heartbeat i with reply i (the last one again when the queue runs out). While
        // gated, request i waits until the test lets it answer.
        server_.Post("/heartbeat", [this](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            const int index = static_cast<int>(bodies_.size());
            bodies_.push_back(request.body);
            changed_.notify_all();
            if (gated_)
                changed_.wait(lock, [&] { return (index < static_cast<int>(allowed_.size()) && allowed_[static_cast<std::size_t>(index)]) || released_; });
            const std::string reply = index < static_cast<int>(replies_.size()) ? replies_[static_cast<std::size_t>(index)]
                                      : replies_.empty()                        ? std::string()
                                                                                : replies_.back();
            response.set_content(reply, "text/plain");
        });
        server_.Post("/silent", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            ++silentRequests_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
            response.set_content("server_ad=false", "text/plain");
        });
        // One byte a second, for as long as the client listens.
        server_.Post("/trickle", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
                std::unique_lock lock(mutex_);
                ++trickled_;
                changed_.notify_all();
                if (!sink.write("s", 1)) return false;
                return !changed_.wait_for(lock, std::chrono::seconds(1), [this] { return released_; });
            });
        });
        // A well-formed reply far larger than any heartbeat reply.
        server_.Post("/large", [](const httplib::Request&, httplib::Response& response) {
            std::string body = "server_ad=true\nsec_between_ad=1\npromote_infos_size=0\n";
            for (int i = 0; body.size() < 300 * 1024; ++i) body += "padding" + std::to_string(i) + "=x\n";
            response.set_content(body, "text/plain");
        });
        // Body bytes without end, as fast as the client takes them.
        server_.Post("/endless", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
                static const std::string chunk(64 * 1024, 'x');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Stopping a server that has not started listening yet would not stop it.
        while (!server_.is_running()) std::this_thread::yield();
    }

    ~HeartBeatServer() {
        release();
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    void setReplies(std::vector<std::string> replies) {
        std::lock_guard lock(mutex_);
        replies_ = std::move(replies);
    }
    void gate() { gated_ = true; }
    void allow(int index) {
        std::lock_guard lock(mutex_);
        if (allowed_.size() <= static_cast<std::size_t>(index)) allowed_.resize(static_cast<std::size_t>(index) + 1, false);
        allowed_[static_cast<std::size_t>(index)] = true;
        changed_.notify_all();
    }
    void waitForRequests(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return static_cast<int>(bodies_.size()) >= count; });
    }
    std::vector<std::string> bodies() {
        std::lock_guard lock(mutex_);
        return bodies_;
    }
    void waitForSilentRequest() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return silentRequests_ > 0; });
    }
    void waitForTrickle(int bytes) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return trickled_ >= bytes; });
    }
    // Lets held and silent requests finish and stops the trickle.
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> replies_;
    std::vector<std::string> bodies_;
    bool gated_ = false;
    std::vector<bool> allowed_;
    int silentRequests_ = 0;
    int trickled_ = 0;
    bool released_ = false;
};
