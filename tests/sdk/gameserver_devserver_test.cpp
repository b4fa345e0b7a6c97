/*
 * Tests the dev server's game and analytics endpoints over real loopback HTTP: signatures, login,
 * batch checks, recording, body limits and behaviour under load. The fixture starts a server that
 * writes to a temporary folder, then points a VlGame at its origin to build signed URLs. Tests
 * send these, or altered ones, through get() and compare the status with what the server kept in
 * memory or in its JSON line files. The server has to run before the signer is set up, as its port
 * is known only then.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "sdk/gameserver/vl_game.h"
#include "tools/devserver/dev_server.h"

namespace {

using Vorlin::VlGame;

class DevServerTest : public ::testing::Test {
  protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("fogbound_dev_" + std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fog::BuildSettings settings = fog::BuildSettings::generate(0);
    std::unique_ptr<fog::DevServer> server;
    VlGame signer;  // builds signed URLs only; never attached

    void SetUp() override {
        std::filesystem::create_directories(dir);
        fog::DevServer::Options options;
        options.events_file = (dir / "events.jsonl").string();
        options.batches_file = (dir / "batches.jsonl").string();
        server = std::make_unique<fog::DevServer>(settings, options);
        server->start(0);
        signer.configure(settings);
        signer.init("20007", "1", "1", server->origin());
    }
    void TearDown() override {
        // The server goes first, so that it no longer writes to the folder when that is removed.
        server.reset();
        std::filesystem::remove_all(dir);
    }
    httplib::Result get(const std::string& url) {
        httplib::Client c("127.0.0.1", server->port());
        // _url returns a full address but the client already knows the host, so the origin is cut
        // off and the path and query remain.
        return c.Get(url.substr(server->origin().size()).c_str());
    }
    std::vector<std::string> lines(const char* file) {
        // A file that was never written reads as no lines, so a test sees a count of 0 and not an
        // error.
        std::ifstream in(dir / file);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

TEST_F(DevServerTest, RecordsVerifiedReportsAsOneJsonLineOfTheirParameters) {
    auto res = get(signer._url("report", "&event=Add_Card&data=100000000000111"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    auto file = lines("events.jsonl");
    ASSERT_EQ(file.size(), 1u);
    // The ordered type keeps the members as written. The plain json type would sort them by name
    // and hide a change of order.
    auto j = nlohmann::ordered_json::parse(file[0]);
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items()) keys.push_back(k);
    // Exactly the parameters of the URL in their order, with the signature last and nothing added
    // by the server.
    EXPECT_EQ(keys, (std::vector<std::string>{"action", "ver", "gid", "gver", "cid", "uid", "time", "event",
                                              "data", "sign"}));
    EXPECT_EQ(j["event"], "Add_Card");
    EXPECT_EQ(j["data"], "100000000000111");
}

TEST_F(DevServerTest, RejectsBadSignaturesWith403) {
    std::string good = signer._url("report", "&event=Game_Start&data=");
    std::string tampered = good;
    // Both names are 10 characters long, so the URL keeps its length and only the signed content
    // differs from the signature.
    tampered.replace(tampered.find("Game_Start"), 10, "Game_Stop_");
    VlGame other;
    // Just the signing secret differs; the other two are the server's own. A refusal can therefore
    // come only from the signature.
    other.configure("AnotherSigningSecret0024", settings.secret_local, settings.secret_server, "");
    other.init("20007", "1", "1", server->origin());
    // In turn: a changed parameter, no signature, a signature one character too long, and a report
    // and a login signed with another secret.
    for (const std::string& url : {tampered, good.substr(0, good.find("&sign=")), good + "0",
                                   other._url("report", "&event=Game_Start&data="), other._url("login")}) {
        auto res = get(url);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403) << url;
    }
    EXPECT_TRUE(server->events().empty());
    // Five URLs, five rejections, and none of them left an event behind.
    EXPECT_EQ(server->rejected(), 5u);
}

TEST_F(DevServerTest, LoginKeepsAReturningPlayersUid) {
    auto fresh = get(signer._url("login"));
    ASSERT_TRUE(fresh);
    std::string reply = VlGame::_decrypt(fresh->body, settings.secret_server);
    // The opening {"uid": takes 7 characters, so the number starts at index 7 and has 9 digits.
    // Rebuilding the whole reply from it below proves that length, as a longer or shorter uid
    // wouldn't match.
    std::string uid = reply.substr(7, 9);
    EXPECT_EQ(reply, "{\"uid\":" + uid + ",\"down\":false}");
    // From here on the signed URLs carry this uid, so the second login must return the same reply
    // and not a new player.
    signer.setuid(uid, false);
    auto again = get(signer._url("login"));
    ASSERT_TRUE(again);
    EXPECT_EQ(VlGame::_decrypt(again->body, settings.secret_server), reply);
    auto dev = get(signer._url("shop"));
    ASSERT_TRUE(dev);
    // The signature is valid, so an unknown action gives 404 and not the 403 of a bad signature.
    EXPECT_EQ(dev->status, 404);
}

TEST_F(DevServerTest, ChecksTheHeadersOfAnalyticsBatches) {
    const std::string body = R"({"__logs__":[{"gameName":"Fogbound","ev":"game_start","logIndex":"0"}]})";
    struct Case {
        std::string type, api, size, body;
        int status;
    };
    std::string n = std::to_string(body.size());
    // The first case is right in everything and the next three each spoil one header: the charset,
    // the API version, and a size one too high. The last two have matching sizes, 2 and 5 bytes,
    // but one lacks __logs__ and the other isn't JSON.
    for (const Case& c :
         {Case{"application/json;charset=utf-8", "0.6.0", n, body, 200},
          Case{"application/json", "0.6.0", n, body, 400},
          Case{"application/json;charset=utf-8", "0.5.0", n, body, 400},
          Case{"application/json;charset=utf-8", "0.6.0", std::to_string(body.size() + 1), body, 400},
          Case{"application/json;charset=utf-8", "0.6.0", "2", "{}", 400},
          Case{"application/json;charset=utf-8", "0.6.0", "5", "nope!", 400}}) {
        httplib::Client client("127.0.0.1", server->port());
        httplib::Headers h{{"x-log-apiversion", c.api}, {"x-log-bodyrawsize", c.size}};
        auto res = client.Post("/logstores/sdklog/track", h, c.body, c.type.c_str());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << c.type << " " << c.api << " " << c.size << " " << c.body;
    }
    auto file = lines("batches.jsonl");
    // One line for six posts: refused batches must not reach the file.
    ASSERT_EQ(file.size(), 1u);
    auto j = nlohmann::json::parse(file[0]);
    // Headers are recorded as text, so the size is compared with the string and not with a number.
    EXPECT_EQ(j["headers"]["x-log-bodyrawsize"], n);
    EXPECT_EQ(j["body"]["__logs__"][0]["ev"], "game_start");
}

TEST_F(DevServerTest, RecordsAReplayedReportAgainButMarksIt) {
    std::string url = signer._url("report", "&event=Game_Start&data=");
    for (int i = 0; i < 2; ++i) {
        auto res = get(url);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
    auto events = server->events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[0].contains("replayed"));
    // A repeated URL has a valid signature and is still accepted. The mark is how a reader of the
    // events tells the copy from the first, which has no such member at all.
    EXPECT_EQ(events[1]["replayed"], true);
}

// Bodies built to crash the recorder or eat the machine's memory are refused and the server stays up.
TEST_F(DevServerTest, RefusesDeepAndHugeBodies) {
    // 100,000 open brackets, all closed again below, so the body is well-formed and only its depth
    // can be the reason for the 400.
    std::string deep(100000, '[');
    deep = R"({"__logs__":)" + deep + std::string(100000, ']') + "}";
    // The filler alone is as long as the limit, so the JSON around it takes the body over.
    std::string huge = R"({"__logs__":[")" + std::string(fog::DevServer::kMaxBodyBytes, 'a') + R"("]})";
    // 500 brackets inside a string are text. The real depth is 3, an object in a list in an
    // object, so a depth check that ignored quotes would wrongly refuse it.
    std::string nested_strings = R"({"__logs__":[{"x":")" + std::string(500, '[') + R"("}]})";
    struct Case {
        const char* name;
        // A reference spares a copy of the large bodies; the strings above outlive the list.
        const std::string& body;
        int status;
    };
    for (const Case& c : {Case{"deep", deep, 400}, Case{"huge", huge, 413},
                          Case{"brackets in a string", nested_strings, 200}}) {
        SCOPED_TRACE(c.name);
        httplib::Client client("127.0.0.1", server->port());
        httplib::Headers h{{"x-log-apiversion", "0.6.0"},
                           {"x-log-bodyrawsize", std::to_string(c.body.size())}};
        auto res = client.Post("/logstores/sdklog/track", h, c.body, "application/json;charset=utf-8");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        if (c.status == 400) {
            EXPECT_EQ(res->body, "body is nested deeper than 64 levels");
        }
    }
    // An ordinary request afterwards shows that the refused bodies didn't take the server down.
    auto login = get(signer._url("login"));
    ASSERT_TRUE(login) << "the server is still up";
    EXPECT_EQ(login->status, 200);
}

// A connection to the server; `wait` false leaves the handshake to the kernel, as a crowd's would be.
int connect_to(int port, bool wait = true) {
    // Returns a descriptor that the caller must close, or -1 on failure. In the mode without
    // waiting connect() can't finish at once and reports EINPROGRESS, which counts as success
    // here.
    int fd = ::socket(AF_INET, SOCK_STREAM | (wait ? 0 : SOCK_NONBLOCK), 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 &&
        (wait || errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// 16 clients trickling a request a byte every 2 s and 3,000 idle connections: a real login is still
// answered within the game client's own time-out.
TEST_F(DevServerTest, ARealClientIsServedBesideSlowAndIdleCrowds) {
    // Shared by the 16 threads and set once by the test, to end their waiting early.
    std::atomic<bool> done{false};
    std::vector<std::thread> slow;
    for (int i = 0; i < 16; ++i)
        slow.emplace_back([&] {
            int fd = connect_to(server->port());
            // 44 bytes at one every 2 s would take 88 s, so these requests are still incomplete
            // when the real login is sent.
            const std::string request = "GET /game?action=login HTTP/1.1\r\nHost: x\r\n\r\n";
            for (size_t k = 0; k < request.size() && !done; ++k) {
                // The server may close a slow connection. MSG_NOSIGNAL turns the write into an
                // error that ends the loop, where a signal would end the whole test program.
                if (::send(fd, request.data() + k, 1, MSG_NOSIGNAL) != 1) break;
                // The 2 s are cut into 20 steps of 100 ms, so a thread notices the end soon and
                // the join below is short.
                for (int w = 0; w < 20 && !done; ++w)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            ::close(fd);
        });
    std::vector<int> idle;
    for (int i = 0; i < 3000; ++i) {
        int fd = connect_to(server->port(), false);
        if (fd >= 0) idle.push_back(fd);
    }
    // Needs a high limit on open files: the server runs in the same process, so an accepted
    // connection uses a descriptor at both ends.
    ASSERT_EQ(idle.size(), 3000u);
    // Gives the crowd time to reach the server before the real client connects.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    httplib::Client c("127.0.0.1", server->port());
    c.set_connection_timeout(5);
    c.set_read_timeout(5);
    std::string url = signer._url("login");
    auto res = c.Get(url.substr(server->origin().size()).c_str());
    // Threads and descriptors are cleared up before the result is checked, because a failed ASSERT
    // leaves the function at once and a thread still joinable would then end the program.
    done = true;
    for (auto& t : slow) t.join();
    for (int fd : idle) ::close(fd);
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
}

}  // namespace
