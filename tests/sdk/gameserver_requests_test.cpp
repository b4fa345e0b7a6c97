#include <gmock/gmock.h>

#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "gameserver_fixture.h"
#include "sdk/gameserver/report_clock.h"
#include "tools/devserver/dev_server.h"

namespace {

using test::kServerKey;
using Vorlin::VlGame;

// A scripted game server: every path answers with what the test put in `reply`.
class Requests : public test::ClientFixture {
  protected:
    test::LoopbackServer srv;
    test::LoopbackServer silent;  // accepts connections and never answers
    std::mutex m;
    int status = 200;
    std::string reply;
    std::vector<httplib::Request> seen;

    void SetUp() override {
        ClientFixture::SetUp();
        auto answer = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m);
            seen.push_back(req);
            res.status = status;
            res.set_content(reply, "text/plain");
        };
        for (const char* path : {"/game", "/game_dev", "/log"}) {
            srv.server.Get(path, answer);
            srv.server.Post(path, answer);
        }
        srv.start();
        silent.server.Get(R"(/.*)",
                          [this](const httplib::Request&, httplib::Response&) { silent.block_forever(); });
        silent.start();
        vl.init("20007", "1", "1", srv.origin());
    }
    void TearDown() override {
        ClientFixture::TearDown();
        srv.stop();
        silent.stop();
    }
    void serve(int s, std::string body) {
        std::lock_guard lock(m);
        status = s;
        reply = std::move(body);
    }
    size_t seen_count() {
        std::lock_guard lock(m);
        return seen.size();
    }
    void point_at_silent_server() { vl.init("20007", "1", "1", silent.origin()); }
};

struct Outcome {
    std::optional<std::string> ok;
    int errors = 0;
    int timeouts = 0;
    VlGame::OkCallback on_ok() {
        return [this](const std::string& s) { ok = s; };
    }
    VlGame::ErrorCallback on_error() {
        return [this] { ++errors; };
    }
    VlGame::ErrorCallback on_timeout() {
        return [this] { ++timeouts; };
    }
    bool any() const { return ok || errors || timeouts; }
};

TEST_F(Requests, LoginDeliversThePlaintextInALaterFrameWithUserAgentAndreportsCarryTheNewUid) {
    serve(200, VlGame::_encrypt(R"({"uid":123456789,"down":false})", kServerKey));
    Outcome o;
    vl.login(o.on_ok(), o.on_error());
    EXPECT_FALSE(o.any());  // never within the call
    ASSERT_TRUE(settle([&] { return o.any(); }));
    EXPECT_EQ(o.ok, R"({"uid":123456789,"down":false})");
    EXPECT_EQ(o.errors, 0);
    vl.setuid(o.ok->substr(o.ok->find("uid") + 5, 9), false);
    vl.report("", "Game_Start");
    ASSERT_TRUE(settle([&] { return seen_count() == 2; }));
    std::lock_guard lock(m);
    EXPECT_EQ(seen[0].path, "/game");
    EXPECT_EQ(seen[0].get_header_value("User-Agent"), "Android");
    EXPECT_EQ(seen[1].path, "/log");
    EXPECT_EQ(seen[1].get_param_value("uid"), "123456789");
    EXPECT_EQ(seen[1].get_param_value("event"), "Game_Start");
    EXPECT_TRUE(seen[1].has_param("data"));
    EXPECT_EQ(seen[1].get_param_value("data"), "");
}

struct LoginCase {
    const char* name;
    int status;
    std::string body;
    bool ok;
    bool error;
    friend void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }
};
class LoginReplies : public Requests, public ::testing::WithParamInterface<LoginCase> {};
TEST_P(LoginReplies, EndInTheRightCallbackOrNone) {
    serve(GetParam().status, GetParam().body);
    Outcome o;
    vl.login(o.on_ok(), o.on_error());
    ASSERT_TRUE(settle([&] { return seen_count() == 1 && vl.requests_waiting() == 0; }));
    run_seconds(6);  // past the time-out: nothing more may arrive
    EXPECT_EQ(o.ok.has_value(), GetParam().ok);
    EXPECT_EQ(o.errors, GetParam().error ? 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(
    Bodies, LoginReplies,
    ::testing::Values(LoginCase{"http_error", 500, VlGame::_encrypt("{}", kServerKey), false, true},
                      LoginCase{"not_found", 404, "", false, true},
                      LoginCase{"not_base64", 200, "<html>oops</html>", false, false},
                      LoginCase{"wrong_key", 200, VlGame::_encrypt("{}", "SomeOtherKey0016"), false, false},
                      LoginCase{"empty", 200, "", false, false},
                      LoginCase{"several_megabytes", 200, std::string(6 * 1024 * 1024, 'A'), false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Requests, LoginTimesOutAfterFiveSecondsOfFrameTime) {
    point_at_silent_server();
    Outcome o;
    vl.login(o.on_ok(), o.on_error());
    ASSERT_TRUE(settle([&] { return http->in_flight() == 1; }));
    double start = now;
    run_until([&] { return o.any(); }, 400);
    EXPECT_EQ(o.errors, 1);
    EXPECT_FALSE(o.ok);
    EXPECT_GE(now - start, 5.0 - 1.0 / 60 - 1e-9);
    EXPECT_LE(now - start, 5.0 + 2.0 / 60);
    ASSERT_TRUE(settle([&] { return http->in_flight() == 0; }));  // the transfer was cancelled
}

// Loading a scene restarts the frame clock; a wait keeps the time it had left.
TEST_F(Requests, TimeOutSurvivesAFrameClockRestart) {
    point_at_silent_server();
    now = 40;
    Outcome o;
    vl.login(o.on_ok(), o.on_error());
    run_seconds(2);
    now = 0;
    run_seconds(2.9);
    EXPECT_FALSE(o.any());
    run_seconds(0.2);
    EXPECT_EQ(o.errors, 1);
}

TEST_F(Requests, ReqAsyncTimeOutPrefersItsTimeoutCallback) {
    point_at_silent_server();
    Outcome with, without, zero;
    vl.reqAsync("shop", "&item=1", with.on_ok(), with.on_error(), with.on_timeout(), 2);
    vl.reqAsync("shop", "&item=2", without.on_ok(), without.on_error(), nullptr, 2);
    vl.reqAsync("shop", "&item=3", zero.on_ok(), zero.on_error(), zero.on_timeout(), 0);
    step();
    EXPECT_EQ(zero.timeouts, 1);  // no minimum: the first poll ends it
    run_seconds(1.9);
    EXPECT_FALSE(with.any() || without.any());
    run_seconds(0.2);
    EXPECT_EQ(with.timeouts, 1);
    EXPECT_EQ(with.errors, 0);
    EXPECT_EQ(without.errors, 1);
}

TEST_F(Requests, GeneralRequestsPassRawTextWhenTheReplyDoesNotDecipher) {
    struct Case {
        std::string body;
        std::string expected;
    };
    for (const Case& c :
         {Case{VlGame::_encrypt("plain", kServerKey), "plain"}, Case{"raw text", "raw text"}, Case{"", ""}}) {
        serve(200, c.body);
        Outcome a, r, p;
        vl.reqAsync("shop", "", a.on_ok(), a.on_error(), nullptr, 5);
        ASSERT_TRUE(drive(vl.req("shop", "&x=1", r.on_ok(), r.on_error())));
        ASSERT_TRUE(drive(vl.post("shop", "", R"({"k":"v"})", p.on_ok(), p.on_error())));
        ASSERT_TRUE(settle([&] { return a.any(); }));
        EXPECT_EQ(a.ok, c.expected);
        EXPECT_EQ(r.ok, c.expected);
        EXPECT_EQ(p.ok, c.expected);
    }
    serve(503, "");
    Outcome r, p;
    ASSERT_TRUE(drive(vl.req("shop", "", r.on_ok(), r.on_error(), 3)));
    ASSERT_TRUE(drive(vl.post("shop", "", "{}", p.on_ok(), p.on_error(), 3)));
    EXPECT_EQ(r.errors, 1);
    EXPECT_EQ(p.errors, 1);
}

TEST_F(Requests, PostSendsTheJsonRawWithoutAContentType) {
    serve(200, "");
    Outcome p;
    ASSERT_TRUE(drive(vl.post("save", "&slot=1", R"({"a":"b c&d"})", p.on_ok(), p.on_error())));
    std::lock_guard lock(m);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, R"({"a":"b c&d"})");
    EXPECT_FALSE(seen[0].has_header("Content-Type"));
    EXPECT_EQ(seen[0].get_param_value("slot"), "1");
}

TEST_F(Requests, ResumableRequestTimesOutOnItsTransferTimeOut) {
    point_at_silent_server();
    Outcome r;
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(drive(vl.req("login", "", r.on_ok(), r.on_error(), 1)));
    EXPECT_EQ(r.errors, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(4));
}

TEST_F(Requests, DroppingAResumableRequestCancelsItsTransfer) {
    point_at_silent_server();
    Outcome r;
    {
        auto h = vl.req("login", "", r.on_ok(), r.on_error()).release();
        h.resume();
        ASSERT_TRUE(settle([&] { return http->in_flight() == 1; }));
        h.destroy();
    }
    ASSERT_TRUE(settle([&] { return http->in_flight() == 0; }));
    EXPECT_FALSE(r.any());
}

TEST_F(Requests, EmptyEventSendsNothingAndEmptyDataStillSendsTheKey) {
    serve(200, "");
    vl.report("", "");
    vl.report("", "", "10000000000011");
    vl.report("", "kill_boss");
    ASSERT_TRUE(settle([&] { return seen_count() >= 1 && vl.reports_in_flight() == 0; }));
    run_until([] { return false; }, 20);
    std::lock_guard lock(m);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].get_param_value("event"), "kill_boss");
    auto at = seen[0].target.find("&data=&sign=");
    EXPECT_NE(at, std::string::npos) << seen[0].target;
}

TEST_F(Requests, ReportsBeforeAttachOrInitDoNothing) {
    VlGame fresh;
    fresh.report("", "Game_Start", "");  // neither attached nor initialised
    fresh.attach(http.get(), prefs.get(), &dispatcher, [this] { return now; });
    fresh.report("", "Game_Start", "");  // attached, not initialised
    Outcome o;
    fresh.login(o.on_ok(), o.on_error());
    EXPECT_EQ(o.errors, 1);
    run_until([] { return false; }, 10);
    EXPECT_EQ(seen_count(), 0u);
    EXPECT_EQ(http->in_flight(), 0u);
    fresh.detach();
}

// While the server never answers, reports stop at the bound, and the time-outs free the slots.
TEST_F(Requests, AFloodWhileTheServerIsDownStaysBounded) {
    vl.set_report_timeout(0.5);
    vl.attach(http.get(), prefs.get(), &dispatcher, [this] { return now; });
    point_at_silent_server();
    vl.set_max_reports_in_flight(64);
    for (int i = 0; i < 5000; ++i) vl.report("", "Add_Card", "10000000000011" + std::to_string(i));
    EXPECT_EQ(vl.reports_in_flight(), 64u);
    EXPECT_EQ(vl.reports_dropped(), 5000u - 64u);
    ASSERT_TRUE(settle([&] { return http->in_flight() == 64; }));
    ASSERT_TRUE(settle([&] { return vl.reports_in_flight() == 0; }));  // each transfer timed out
    EXPECT_EQ(http->in_flight(), 0u);
    vl.report("", "Day_Start", "2");
    EXPECT_EQ(vl.reports_in_flight(), 1u);
}

// Reports stay queued until the frame wakes the report thread: its dispatcher work at first, the frame
// loop's flush once it calls one. A frame with more reports than the ring holds waits for free slots
// instead of dropping, and long messages go through intact. Each carries the time of its call, although
// it is signed up to a frame later.
TEST_F(Requests, ReportsGoOutOncePerFrameAndNoneIsLostWhenTheRingIsFull) {
    serve(200, "");
    vl.set_report_ring_slots(8);
    vl.attach(http.get(), prefs.get(), &dispatcher, [this] { return now; });
    vl.init("20007", "1", "1", srv.origin());
    auto data_of = [](int i) {
        return i % 7 == 3 ? std::string(300, 'x') + std::to_string(i) : std::to_string(i);
    };
    std::map<std::string, std::pair<long long, long long>> called;  // data -> system ms before, after
    auto report = [&](int i) {
        long long before = Vorlin::ReportClock::system_ms();
        vl.report("", "Add_Card", data_of(i));
        called[data_of(i)] = {before, Vorlin::ReportClock::system_ms()};
    };
    for (int i = 0; i < 5; ++i) report(i);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(vl.reports_queued(), 5u);
    EXPECT_EQ(seen_count(), 0u);
    step();
    ASSERT_TRUE(settle([&] { return seen_count() == 5; }));

    vl.flush_reports();  // from now on the frame loop wakes the thread, not the dispatcher
    for (int i = 5; i < 10; ++i) report(i);
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(vl.reports_queued(), 5u);
    EXPECT_EQ(seen_count(), 5u);
    vl.flush_reports();
    ASSERT_TRUE(settle([&] { return seen_count() == 10; }));

    for (int i = 10; i < 70; ++i) {
        report(i);
        if (i % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    vl.flush_reports();
    ASSERT_TRUE(settle([&] { return seen_count() == 70 && vl.reports_in_flight() == 0; }));
    EXPECT_EQ(vl.reports_dropped(), 0u);
    std::lock_guard lock(m);
    std::multiset<std::string> got;
    for (const auto& req : seen) {
        const std::string data = req.get_param_value("data");
        got.insert(data);
        const long long time = std::stoll(req.get_param_value("time"));
        EXPECT_GE(time, called[data].first - 1) << data;  // rounding, as in ReportClock's test
        EXPECT_LE(time, called[data].second + 1) << data;
    }
    std::multiset<std::string> want;
    for (int i = 0; i < 70; ++i) want.insert(data_of(i));
    EXPECT_EQ(got, want);
}

// The counter's scale between two readings, on made-up readings: 2 ticks a nanosecond, the system clock
// 1,000 s after the epoch at the start and 5 ms later at the batch.
TEST(ReportClock, StampsOnTheScaleAndThoseOffItGetTheBatchTime) {
    constexpr std::uint64_t t0 = 100'000'000;
    const Vorlin::ReportClock::Pair start{t0, 0, 1'000'000'000'000};
    const Vorlin::ReportClock::Pair now{t0 + 10'000'000, 5'000'000, 1'000'005'000'000};
    const auto batch = Vorlin::ReportClock::between(start, now);
    struct Case {
        std::uint64_t stamp;
        long long ms;
    };
    for (Case c : {Case{t0, 1'000'000},                        // the start
                   Case{t0 + 4'000'000, 1'000'002},            // 2 ms after it
                   Case{t0 + 10'000'000, 1'000'005},           // the batch
                   Case{t0 + 12'000'000, 1'000'006},           // 1 ms after the batch
                   Case{t0 - 20'000'000, 1'000'005},           // before the start: the batch time
                   Case{~std::uint64_t{0} / 2, 1'000'005}}) {  // far after the batch: the batch time
        EXPECT_EQ(batch.utc_ms(c.stamp), c.ms) << c.stamp;
    }
    // The counter went back (a restart): nothing to scale by, every stamp gets the batch time.
    const auto restarted = Vorlin::ReportClock::between(start, {500, 5'000'000, 1'000'005'000'000});
    EXPECT_EQ(restarted.utc_ms(400), 1'000'005);
    EXPECT_EQ(restarted.utc_ms(t0), 1'000'005);
}

// A stamp turns into the system time of the moment it was taken, whether it was read soon or long after
// the clock was made and before or after the report thread reads the clocks for its batch.
TEST(ReportClock, AStampIsTheSystemTimeOfItsMoment) {
    struct Case {
        int age_ms;  // of the clock when the stamp or the batch is taken first
        int gap_ms;  // between the stamp and the batch
        bool batch_first;
    };
    for (Case c : {Case{0, 0, false}, Case{0, 40, false}, Case{30, 0, false}, Case{30, 20, false},
                   Case{0, 0, true}, Case{20, 5, true}}) {
        SCOPED_TRACE(testing::Message() << "age " << c.age_ms << " ms, gap " << c.gap_ms << " ms"
                                        << (c.batch_first ? ", batch first" : ""));
        Vorlin::ReportClock clock;
        std::this_thread::sleep_for(std::chrono::milliseconds(c.age_ms));
        std::optional<Vorlin::ReportClock::Batch> batch;
        if (c.batch_first) {
            batch = clock.batch();
            std::this_thread::sleep_for(std::chrono::milliseconds(c.gap_ms));
        }
        const long long before = Vorlin::ReportClock::system_ms();
        const std::uint64_t stamp = Vorlin::ReportClock::stamp(clock.uses_counter());
        const long long after = Vorlin::ReportClock::system_ms();
        if (!batch) {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.gap_ms));
            batch = clock.batch();
        }
        const long long ms = batch->utc_ms(stamp);
        // A millisecond either way: the conversion may round across the edge of one.
        EXPECT_GE(ms, before - 1);
        EXPECT_LE(ms, after + 1);
    }
}

// Quitting with a login and reports waiting on a silent server: detach, then the client goes away at once,
// and nothing of theirs runs afterwards.
TEST_F(Requests, ShutdownWithRequestsInFlight) {
    point_at_silent_server();
    Outcome o;
    vl.login(o.on_ok(), o.on_error());
    for (int i = 0; i < 20; ++i) vl.report("", "Add_Card", "1");
    ASSERT_TRUE(settle([&] { return http->in_flight() == 21; }));
    auto t0 = std::chrono::steady_clock::now();
    vl.detach();
    http.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    for (int i = 0; i < 400; ++i) step();
    EXPECT_FALSE(o.any());
    vl.report("", "Add_Card", "1");  // detached: a debug line only
}

// The real dev server: login under its keys, then reports that it verifies and records.
TEST(DevServerRoundTrip, LoginAndSignedReports) {
    for (bool down : {false, true}) {
        fog::BuildSettings settings = fog::BuildSettings::generate(0);
        fog::DevServer::Options options;
        options.down = down;
        fog::DevServer server(settings, options);
        server.start(0);
        eng::Dispatcher dispatcher;
        eng::Http http(dispatcher);
        double now = 0;
        VlGame vl;
        vl.configure(settings);
        vl.attach(&http, nullptr, &dispatcher, [&] { return now; });
        vl.init("20007", "1", "1", server.origin());
        std::optional<std::string> reply;
        vl.login([&](const std::string& s) { reply = s; }, [] { FAIL() << "login failed"; });
        ASSERT_TRUE(test::pump_until(dispatcher, [&] { return reply.has_value(); }));
        ASSERT_EQ(reply->size(), std::string(R"({"uid":123456789,"down":false})").size() - (down ? 1 : 0));
        auto at = reply->find("uid");
        std::string uid = reply->substr(at + 5, 9);
        EXPECT_EQ(uid.find_first_not_of("0123456789"), std::string::npos);
        EXPECT_EQ(reply->substr(reply->find("down") + 6, 4), down ? "true" : "fals");
        vl.setuid(uid, false);
        vl.report("", "Start_New_Game");
        vl.report("", "Add_Card", "100000000000111");
        ASSERT_TRUE(test::pump_until(dispatcher, [&] { return server.events().size() == 2; }));
        auto events = server.events();
        EXPECT_EQ(server.rejected(), 0u);
        std::set<std::string> names{events[0]["event"], events[1]["event"]};
        EXPECT_EQ(names, (std::set<std::string>{"Start_New_Game", "Add_Card"}));
        EXPECT_EQ(events[0]["uid"], uid);
        vl.detach();
    }
}

}  // namespace
