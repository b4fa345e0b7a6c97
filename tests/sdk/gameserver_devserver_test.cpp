#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>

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
        server = std::make_unique<fog::DevServer>(
            settings, fog::DevServer::Options{.events_file = (dir / "events.jsonl").string(),
                                              .batches_file = (dir / "batches.jsonl").string()});
        server->start(0);
        signer.configure(settings);
        signer.init("20007", "1", "1", server->origin());
    }
    void TearDown() override {
        server.reset();
        std::filesystem::remove_all(dir);
    }
    httplib::Result get(const std::string& url) {
        httplib::Client c("127.0.0.1", server->port());
        return c.Get(url.substr(server->origin().size()).c_str());
    }
    std::vector<std::string> lines(const char* file) {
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
    auto j = nlohmann::ordered_json::parse(file[0]);
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"action", "ver", "gid", "gver", "cid", "uid", "time", "event", "data",
                                              "sign"}));
    EXPECT_EQ(j["event"], "Add_Card");
    EXPECT_EQ(j["data"], "100000000000111");
}

TEST_F(DevServerTest, RejectsBadSignaturesWith403) {
    std::string good = signer._url("report", "&event=Game_Start&data=");
    std::string tampered = good;
    tampered.replace(tampered.find("Game_Start"), 10, "Game_Stop_");
    VlGame other;
    other.configure("AnotherSigningSecret0024", settings.secret_local, settings.secret_server, "");
    other.init("20007", "1", "1", server->origin());
    for (const std::string& url : {tampered, good.substr(0, good.find("&sign=")), good + "0",
                                   other._url("report", "&event=Game_Start&data="), other._url("login")}) {
        auto res = get(url);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403) << url;
    }
    EXPECT_TRUE(server->events().empty());
    EXPECT_EQ(server->rejected(), 5u);
}

TEST_F(DevServerTest, LoginKeepsAReturningPlayersUid) {
    auto fresh = get(signer._url("login"));
    ASSERT_TRUE(fresh);
    std::string reply = VlGame::_decrypt(fresh->body, settings.secret_server);
    std::string uid = reply.substr(7, 9);
    EXPECT_EQ(reply, "{\"uid\":" + uid + ",\"down\":false}");
    signer.setuid(uid, false);
    auto again = get(signer._url("login"));
    ASSERT_TRUE(again);
    EXPECT_EQ(VlGame::_decrypt(again->body, settings.secret_server), reply);
    auto dev = get(signer._url("shop"));
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->status, 404);
}

TEST_F(DevServerTest, ChecksTheHeadersOfAnalyticsBatches) {
    const std::string body = R"({"__logs__":[{"gameName":"Fogbound","ev":"game_start","logIndex":"0"}]})";
    struct Case {
        std::string type, api, size, body;
        int status;
    };
    std::string n = std::to_string(body.size());
    for (const Case& c : {Case{"application/json;charset=utf-8", "0.6.0", n, body, 200},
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
    ASSERT_EQ(file.size(), 1u);
    auto j = nlohmann::json::parse(file[0]);
    EXPECT_EQ(j["headers"]["x-log-bodyrawsize"], n);
    EXPECT_EQ(j["body"]["__logs__"][0]["ev"], "game_start");
}

}  // namespace
