// HTTP: the round trip of a small POST to a loopback server, from send to completion.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/net/HttpClient.h"

namespace {

// One request is in flight at a time: each iteration sends, blocks until the reply is in, then
// dispatches it, so the figure is latency and not throughput.
void LoopbackPostRoundTrip(benchmark::State& state) {
    httplib::Server server;
    server.Post("/heartbeat", [](const httplib::Request& request, httplib::Response& response) {
        // The last line echoes the received body size, such as 600 for the first argument, so the
        // reply depends on the upload having been read.
        response.set_content("server_ad=true\nsec_between_ad=40\n" + std::to_string(request.body.size()), "text/plain");
    });
    server.set_tcp_nodelay(true);  // else Nagle and delayed ACKs add tens of milliseconds
    // Binding before the thread starts gives the URL below its port, and a system-chosen port
    // cannot clash with one in use.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });

    engine::HttpClient client;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/heartbeat";
    const std::string body(static_cast<std::size_t>(state.range(0)), 'k');
    bool ok = true;
    for (auto _ : state) {
        engine::HttpRequest request;
        request.url = url;
        request.body = body;
        request.tag = "HEART_BEAT";
        request.headers.push_back("Content-Type: application/octet-stream");  // the server caps form bodies
        // One failure keeps ok false for the rest of the run; it is reported once, after the loop.
        request.completion = [&ok](const engine::HttpResponse& response) { ok = ok && response.succeeded; };
        client.send(std::move(request));
        client.waitUntilCompleted(1);
        client.dispatchCompleted();
    }
    if (!ok) state.SkipWithError("a request failed");
    client.shutdown();
    // Stopping makes listen_after_bind return; joining first would wait forever, and destroying an
    // unjoined thread would terminate the program.
    server.stop();
    serving.join();
}
BENCHMARK(LoopbackPostRoundTrip)->Arg(600)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);

// The frame thread's share of a large reply: dispatching its completion, which must not also pay
// for freeing the body (that happens on the worker).
void DispatchLargeReply(benchmark::State& state) {
    httplib::Server server;
    const std::string reply(static_cast<std::size_t>(state.range(0)), 'r');
    server.Post("/large", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(reply, "application/octet-stream");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });

    engine::HttpClient client;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/large";
    bool ok = true;
    for (auto _ : state) {
        engine::HttpRequest request;
        request.url = url;
        request.completion = [&ok, &reply](const engine::HttpResponse& response) {
            // The size check keeps a truncated body, cheaper to handle, from passing as a good
            // sample.
            ok = ok && response.succeeded && response.body.size() == reply.size();
        };
        client.send(std::move(request));
        client.waitUntilCompleted(1);
        // The clock starts only once the reply has arrived, so the transfer stays out of the
        // reported time.
        const auto start = std::chrono::steady_clock::now();
        client.dispatchCompleted();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (!ok) state.SkipWithError("a request failed");
    client.shutdown();
    server.stop();
    serving.join();
}
// Manual time counts only the short dispatch, so without a fixed 40 iterations the library would
// run very many full transfers to fill its minimum time.
BENCHMARK(DispatchLargeReply)->Arg(1 << 20)->Arg(engine::HttpClient::kMaxBodyBytes)->Iterations(40)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
