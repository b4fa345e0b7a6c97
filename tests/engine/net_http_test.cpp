/*
 * Runs the asynchronous HTTP client against a server on the loopback interface in the same
 * process. A finished request queues its callback on the dispatcher, and the callback runs only
 * when the test thread runs that queue, directly or while pumping for a condition. The server's
 * handlers record what they receive, so tests can check both ends. The last part is a table of
 * origins that may or may not be contacted.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <set>

#include "common/loopback_server.h"
#include "engine/dispatch.h"
#include "engine/http.h"

namespace {

using namespace std::chrono_literals;

// Each test creates its own client on top of this dispatcher, so the client is destroyed before
// the dispatcher and the server it uses.
class HttpTest : public ::testing::Test {
  protected:
    test::LoopbackServer srv;
    eng::Dispatcher dispatcher;
    std::mutex seen_mutex;
    std::vector<httplib::Request> seen;

    // Routes are registered before the server starts. Only the two /echo handlers record requests,
    // so counts of recorded requests leave out /fail, /big and /never.
    void SetUp() override {
        srv.server.Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            remember(req);
            res.set_content("hello", "text/plain");
        });
        srv.server.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            remember(req);
            res.set_content(req.body, "text/plain");
        });
        srv.server.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("broken", "text/plain");
        });
        srv.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(3 * 1024 * 1024, 'x'), "text/plain");
        });
        srv.server.Get("/never",
                       [this](const httplib::Request&, httplib::Response&) { srv.block_forever(); });
        srv.start();
    }
    // Handlers can run on several server threads at once, hence the lock. The request is copied
    // because the reference is good only during the handler call.
    void remember(const httplib::Request& req) {
        std::lock_guard lock(seen_mutex);
        seen.push_back(req);
    }
    // Turns the asynchronous call into a blocking one by pumping the dispatcher until the callback
    // has stored a reply. The result is empty if none came, so callers assert on it before reading
    // it.
    std::optional<eng::HttpResponse> get(eng::Http& http, const std::string& path, double timeout = 5) {
        std::optional<eng::HttpResponse> out;
        EXPECT_NE(http.get(srv.url(path), {{"X-Probe", "1"}}, timeout,
                           [&](const eng::HttpResponse& r) { out = r; }),
                  0u);
        test::pump_until(dispatcher, [&] { return out.has_value(); });
        return out;
    }
};

TEST_F(HttpTest, GetDeliversOnTheMainThreadThroughTheDispatcher) {
    eng::Http http(dispatcher);
    std::optional<eng::HttpResponse> out;
    std::thread::id cb_thread;
    http.get(srv.url("/echo"), {{"User-Agent", "Android"}}, 5, [&](const eng::HttpResponse& r) {
        out = r;
        cb_thread = std::this_thread::get_id();
    });
    // Nothing runs until the frame loop runs the dispatcher.
    for (int i = 0; i < 200 && dispatcher.pending() == 0; ++i) std::this_thread::sleep_for(5ms);
    // The reply may already be queued here, but its callback must not have run.
    EXPECT_FALSE(out);
    dispatcher.run_pending();
    ASSERT_TRUE(out);
    EXPECT_EQ(cb_thread, std::this_thread::get_id());
    EXPECT_TRUE(out->ok());
    EXPECT_EQ(out->status, 200);
    EXPECT_EQ(out->body, "hello");
    std::lock_guard lock(seen_mutex);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].get_header_value("User-Agent"), "Android");
}

// libcurl adds a form content type to a POST by default, so the request without headers checks
// that nothing of the kind reaches the server.
TEST_F(HttpTest, PostSendsTheBodyRawWithOnlyTheCallersContentType) {
    eng::Http http(dispatcher);
    std::string body(5000, 'j');  // long enough that a client would ask for 100-continue
    std::optional<eng::HttpResponse> plain, typed;
    http.post(srv.url("/echo"), {}, body, 5, [&](const eng::HttpResponse& r) { plain = r; });
    http.post(srv.url("/echo"), {{"Content-Type", "application/json;charset=utf-8"}}, "{}", 5,
              [&](const eng::HttpResponse& r) { typed = r; });
    ASSERT_TRUE(test::pump_until(dispatcher, [&] { return plain && typed; }));
    EXPECT_EQ(plain->body, body);
    EXPECT_EQ(typed->body, "{}");
    std::lock_guard lock(seen_mutex);
    ASSERT_EQ(seen.size(), 2u);
    // Both posts are under way together and may arrive in either order, so each is recognised by
    // its body, not its position.
    for (const auto& req : seen) {
        EXPECT_FALSE(req.has_header("Expect"));
        if (req.body == "{}") {
            EXPECT_EQ(req.get_header_value("Content-Type"), "application/json;charset=utf-8");
        } else
            EXPECT_FALSE(req.has_header("Content-Type"));
    }
}

TEST_F(HttpTest, FailuresAreReportedNotMistakenForSuccess) {
    eng::Http http(dispatcher, {.max_in_flight = 8, .max_body_bytes = 1024 * 1024});
    // The exchange itself worked, so there is a status and no error text, yet ok() must still be
    // false.
    auto status = get(http, "/fail");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status, 500);
    EXPECT_TRUE(status->error.empty());
    EXPECT_FALSE(status->ok());

    // The 3 MiB reply exceeds the 1 MiB limit set above. It must end in an error with an empty
    // body, not a truncated one.
    auto big = get(http, "/big");
    ASSERT_TRUE(big);
    EXPECT_FALSE(big->ok());
    EXPECT_NE(big->error.find("longer than"), std::string::npos) << big->error;
    EXPECT_TRUE(big->body.empty());

    auto slow = get(http, "/never", 0.3);
    ASSERT_TRUE(slow);
    EXPECT_FALSE(slow->ok());
    EXPECT_FALSE(slow->error.empty());

    // Starting and stopping a server yields a port where nothing listens any more. With no HTTP
    // answer at all, the status stays 0 and only the error text tells what happened.
    test::LoopbackServer closed;
    closed.start();
    std::string url = closed.url("/echo");
    closed.stop();
    std::optional<eng::HttpResponse> refused;
    http.get(url, {}, 2, [&](const eng::HttpResponse& r) { refused = r; });
    ASSERT_TRUE(test::pump_until(dispatcher, [&] { return refused.has_value(); }));
    EXPECT_EQ(refused->status, 0);
    EXPECT_FALSE(refused->error.empty());
}

TEST_F(HttpTest, ConnectionsAreReused) {
    eng::Http http(dispatcher);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(get(http, "/echo"));
    std::lock_guard lock(seen_mutex);
    std::set<int> ports;
    // The remote port identifies the client's end of a connection, so one distinct port means one
    // connection. This works because the helper waits for each reply before the next request
    // starts.
    for (const auto& req : seen) ports.insert(req.remote_port);
    EXPECT_EQ(ports.size(), 1u);
}

// Beyond the transfers libcurl runs at once, requests wait their turn: all complete, and a waiting one can
// be cancelled before it ever starts.
TEST_F(HttpTest, RequestsBeyondTheRunningTransfersWaitTheirTurn) {
    eng::Http http(dispatcher);
    // A plain int is enough, as the callbacks run on this thread while it pumps.
    int ok = 0;
    for (int i = 0; i < 300; ++i)
        http.get(srv.url("/echo"), {}, 10,
                 [&](const eng::HttpResponse& r) { ok += r.ok() && r.body == "hello"; });
    ASSERT_TRUE(test::pump_until(
        dispatcher, [&] { return ok == 300; }, std::chrono::milliseconds(20000)))
        << ok;

    int silenced = 0;
    std::vector<eng::HttpRequestId> ids;
    // The handler never answers, so these requests can end only by the cancel below, whether
    // already running or still waiting.
    for (int i = 0; i < 80; ++i)
        ids.push_back(http.get(srv.url("/never"), {}, 60, [&](const eng::HttpResponse&) { ++silenced; }));
    for (auto id : ids) http.cancel(id);
    ASSERT_TRUE(test::pump_until(dispatcher, [&] { return http.in_flight() == 0; }));
    dispatcher.run_pending();
    EXPECT_EQ(silenced, 0);
    {
        std::lock_guard lock(seen_mutex);
        // Still 300: each /echo request reached the server exactly once.
        EXPECT_EQ(seen.size(), 300u);
    }
}

TEST_F(HttpTest, InFlightIsBoundedAndCancelSilencesTheCallback) {
    eng::Http http(dispatcher, {.max_in_flight = 2});
    int calls = 0;
    auto a = http.get(srv.url("/never"), {}, 30, [&](const eng::HttpResponse&) { ++calls; });
    auto b = http.get(srv.url("/never"), {}, 30, [&](const eng::HttpResponse&) { ++calls; });
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    // With both places taken, the third request is refused with id 0, and its callback must not
    // run either.
    EXPECT_EQ(http.get(srv.url("/echo"), {}, 5, [&](const eng::HttpResponse&) { ++calls; }), 0u);
    EXPECT_EQ(http.in_flight(), 2u);
    http.cancel(a);
    http.cancel(b);
    // A cancelled request may hold its place a little longer, so wait for the count to reach zero
    // before asking for a new one.
    ASSERT_TRUE(test::pump_until(dispatcher, [&] { return http.in_flight() == 0; }));
    std::optional<eng::HttpResponse> after;
    EXPECT_NE(http.get(srv.url("/echo"), {}, 5, [&](const eng::HttpResponse& r) { after = r; }), 0u);
    ASSERT_TRUE(test::pump_until(dispatcher, [&] { return after.has_value(); }));
    dispatcher.run_pending();
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpTest, CancelAfterTheReplyArrivedStillSilencesIt) {
    eng::Http http(dispatcher);
    int calls = 0;
    auto id = http.get(srv.url("/echo"), {}, 5, [&](const eng::HttpResponse&) { ++calls; });
    for (int i = 0; i < 400 && dispatcher.pending() == 0; ++i) std::this_thread::sleep_for(5ms);
    // The reply is already in the queue, so stopping the transfer is not enough: the cancel must
    // also take effect at delivery.
    ASSERT_EQ(dispatcher.pending(), 1u);
    http.cancel(id);
    dispatcher.run_pending();
    EXPECT_EQ(calls, 0);
}

// Quitting with requests to a server that never answers must not hang, and replies that arrived but were
// not yet dispatched must not run against a client that is gone.
TEST_F(HttpTest, DestructorStopsPromptlyAndDropsUndeliveredCallbacks) {
    int calls = 0;
    // Held by pointer so that the test chooses the moment of destruction.
    auto http = std::make_unique<eng::Http>(dispatcher);
    http->get(srv.url("/echo"), {}, 5, [&](const eng::HttpResponse&) { ++calls; });
    for (int i = 0; i < 400 && dispatcher.pending() == 0; ++i) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(dispatcher.pending(), 1u);
    for (int i = 0; i < 20; ++i)
        http->get(srv.url("/never"), {}, 60, [&](const eng::HttpResponse&) { ++calls; });
    ASSERT_TRUE(test::pump_until(dispatcher, [&] { return http->in_flight() == 20; }));
    auto t0 = std::chrono::steady_clock::now();
    http.reset();
    // The open requests have a 60 second timeout, so ending within 2 seconds shows that the
    // destructor abandons them instead of waiting.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    dispatcher.run_pending();
    EXPECT_EQ(calls, 0);
}

struct OriginCase {
    const char* origin;
    bool allowed;
    // GoogleTest finds this by argument-dependent lookup and prints the origin in place of the
    // struct's raw bytes.
    friend void PrintTo(const OriginCase& c, std::ostream* os) { *os << c.origin; }
};
class OriginAllowed : public ::testing::TestWithParam<OriginCase> {};
TEST_P(OriginAllowed, HttpsEverywhereHttpOnlyOnLoopback) {
    EXPECT_EQ(eng::origin_allowed(GetParam().origin), GetParam().allowed) << GetParam().origin;
}
// Plain http passes only for a loopback host, which covers all of 127.x.x.x, and the host must
// match as a whole: "127.0.0.1.example.org" merely begins like one. Text before "@" is user
// information, so the host there is what follows. A path, even a lone slash, a port above 65535 or
// a missing scheme is refused, while the case of the scheme does not matter.
INSTANTIATE_TEST_SUITE_P(
    Origins, OriginAllowed,
    ::testing::Values(
        OriginCase{"https://games.example.org", true}, OriginCase{"https://games.example.org:8443", true},
        OriginCase{"HTTPS://games.example.org", true}, OriginCase{"http://127.0.0.1:8765", true},
        OriginCase{"http://127.9.3.1", true}, OriginCase{"http://localhost:8765", true},
        OriginCase{"http://[::1]:8765", true}, OriginCase{"http://games.example.org", false},
        OriginCase{"http://127.0.0.1.example.org", false}, OriginCase{"http://localhost.example.org", false},
        OriginCase{"http://128.0.0.1", false}, OriginCase{"http://127.0.0.1@evil.example", false},
        OriginCase{"https://games.example.org/", false}, OriginCase{"https://games.example.org/path", false},
        OriginCase{"https://host:99999", false}, OriginCase{"ftp://127.0.0.1", false},
        OriginCase{"127.0.0.1:8765", false}, OriginCase{"", false}));

}  // namespace
