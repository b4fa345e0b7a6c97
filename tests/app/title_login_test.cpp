/*
 * Runs the title screen's login over real HTTP and checks what each reply does to the stored user
 * id and the engine's quit flag. SetUp starts a loopback server whose handler encrypts the case's
 * reply with the server key, then points the SDK singleton at it. The test pumps the dispatcher
 * until the request has gone out and been dealt with. The singleton outlives each case, so
 * TearDown detaches it from the fixture's objects.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "app/sdk_publisher.h"
#include "common/loopback_server.h"
#include "engine/http.h"
#include "game/screens_fixture.h"
#include "sdk/gameserver/vl_game.h"

namespace {

using namespace screenstest;

// The title screen's login through the SDK's game-server client, against a server that answers with the
// case's reply.
struct ServerCase {
    const char* name;
    std::string reply;
    bool quits;
    // A reply that does not parse as JSON leaves the 111111111 given in SetUp, even though its
    // text holds uid 1234.
    std::string uid;
    friend void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.name; }
};

class TitleLogin : public ScreensFixture, public ::testing::WithParamInterface<ServerCase> {
  protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        options.publisher = &sdk;
        server.server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on a server thread while asked() reads paths on the test's thread,
            // so both hold m.
            std::lock_guard lock(m);
            paths.push_back(req.path);
            res.set_content(Vorlin::VlGame::_encrypt(GetParam().reply, kServerKey), "text/plain");
        });
        // The port is picked here, so origin() is usable only from this point on.
        server.start();
        http = std::make_unique<eng::Http>(dispatcher);
        auto& vl = Vorlin::VlGame::getInstance();
        vl.configure("SigningSecretForTests024", kLocalKey, kServerKey, server.origin());
        // The clock lambda checks engine because it is attached before start_game has built one.
        vl.attach(http.get(), prefs.get(), &dispatcher,
                  [this] { return engine && engine->scene() ? engine->scene()->time() : 0.0; });
        vl.init("20007", "1", "1", server.origin());
        vl.setuid("111111111", false);
    }
    void TearDown() override {
        // Detached first, since the singleton was given raw pointers to http, prefs and the
        // dispatcher.
        Vorlin::VlGame::getInstance().detach();
        http.reset();
        server.stop();
        ScreensFixture::TearDown();
    }
    bool asked() {
        std::lock_guard lock(m);
        return !paths.empty();
    }

    static constexpr const char* kLocalKey = "TestLocalKey0016";
    static constexpr const char* kServerKey = "ServerKeyTest016";
    test::LoopbackServer server;
    std::unique_ptr<eng::Http> http;
    app::SdkPublisher sdk{""};
    std::mutex m;
    std::vector<std::string> paths;
};

TEST_P(TitleLogin, StoresTheUserIdAndQuitsOnTheStopFlag) {
    start_game(1, "Main");
    auto& vl = Vorlin::VlGame::getInstance();
    // No waiting requests is also true before the login is sent, so asked() must hold as well.
    ASSERT_TRUE(test::pump_until(dispatcher, [&] { return asked() && vl.requests_waiting() == 0; }));
    dispatcher.run_pending();
    EXPECT_EQ(vl.getuid(), GetParam().uid);
    EXPECT_EQ(engine->quit_requested(), GetParam().quits);
    // The user id the title screen stored is the one the next title screen starts with.
    Vorlin::VlGame::getInstance().init("20007", "1", "1", server.origin());
    EXPECT_EQ(vl.getuid(), GetParam().uid);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, TitleLogin,
    ::testing::Values(ServerCase{"Running", R"({"uid":123456789,"down":false})", false, "123456789"},
                      ServerCase{"Stopped", R"({"uid":123456789,"down":true})", true, "123456789"},
                      ServerCase{"Malformed", R"({"uid":1234,"down")", false, "111111111"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
