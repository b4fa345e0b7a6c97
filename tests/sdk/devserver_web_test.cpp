// The dev server's page side: the web build served cross-origin isolated, and CORS answered for loopback
// pages only.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tools/devserver/dev_server.h"
#include "tools/devserver/web_serving.h"

namespace {

TEST(DevServerWeb, LoopbackPageOrigins) {
    // The whole 127.x.x.x block counts as loopback, as do localhost and [::1], with upper or lower
    // case and with or without a port. Names that only begin like a loopback host don't count, nor
    // do 256 as an address part, other schemes, an empty port or a path. Browsers send "null" for
    // pages without an origin of their own.
    const std::pair<const char*, bool> cases[] = {{"http://127.0.0.1:8765", true},
                                                  {"http://localhost:3000", true},
                                                  {"https://127.8.9.10", true},
                                                  {"http://[::1]:80", true},
                                                  {"HTTP://LOCALHOST", true},
                                                  {"http://example.org", false},
                                                  {"http://127.0.0.1.example.org", false},
                                                  {"http://localhost.example.org:1", false},
                                                  {"http://128.0.0.1", false},
                                                  {"http://127.0.0.256", false},
                                                  {"file://localhost", false},
                                                  {"null", false},
                                                  {"", false},
                                                  {"http://127.0.0.1:", false},
                                                  {"http://127.0.0.1:80/path", false},
                                                  {"http://[::1]evil", false}};
    for (auto [origin, ok] : cases) EXPECT_EQ(fog::loopback_page_origin(origin), ok) << origin;
}

class DevServerWebTest : public ::testing::Test {
  protected:
    // The process id and the test name keep the folders apart when tests run side by side.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("fogbound_web_" + std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "index.html") << "<!doctype html><title>page</title>";
        // The length is given because the text begins with a zero byte, at which a plain C string
        // would end. The 8 bytes are the smallest valid WebAssembly module: its signature and
        // version 1.
        std::ofstream(dir / "fogbound.wasm") << std::string("\0asm\1\0\0\0", 8);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // An empty web_root gives a server with the API alone. Errors from the constructor or from
    // start pass through to the caller, which the test of the refused folder relies on.
    std::unique_ptr<fog::DevServer> start(const std::string& web_root) {
        fog::DevServer::Options options;
        options.web_root = web_root;
        auto s = std::make_unique<fog::DevServer>(fog::BuildSettings::generate(0), options);
        s->start(0);
        return s;
    }
};

TEST_F(DevServerWebTest, ServesTheBuildCrossOriginIsolated) {
    auto server = start(dir.string());
    httplib::Client c("127.0.0.1", server->port());
    // Browsers isolate a page only when it comes with both headers, and need that for shared
    // memory between threads. The module is checked as well as the page.
    for (const char* file : {"/", "/fogbound.wasm"}) {
        auto res = c.Get(file);
        ASSERT_TRUE(res) << file;
        EXPECT_EQ(res->status, 200) << file;
        EXPECT_EQ(res->get_header_value("Cross-Origin-Opener-Policy"), "same-origin") << file;
        EXPECT_EQ(res->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp") << file;
    }
    // Browsers compile a module while it downloads only if it has this type.
    EXPECT_EQ(c.Get("/fogbound.wasm")->get_header_value("Content-Type"), "application/wasm");
    // Outside the build folder nothing is served.
    EXPECT_EQ(c.Get("/../../etc/passwd")->status, 404);
}

TEST_F(DevServerWebTest, AnswersCorsForLoopbackPagesOnly) {
    auto server = start("");
    httplib::Client c("127.0.0.1", server->port());
    // A browser sends this preflight by itself before a post with custom headers, and sends the
    // real post only if the answer allows it.
    auto pre = c.Options("/logstores/sdklog/track",
                         {{"Origin", "http://localhost:5000"}, {"Access-Control-Request-Method", "POST"}});
    ASSERT_TRUE(pre);
    EXPECT_EQ(pre->status, 204);
    // The page's own origin is repeated, port included, not a wildcard.
    EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), "http://localhost:5000");
    // The analytics post carries this header, so a preflight answer without it would stop the
    // upload in the browser. The value lists several names, hence the search.
    EXPECT_NE(pre->get_header_value("Access-Control-Allow-Headers").find("x-log-bodyrawsize"),
              std::string::npos);

    auto foreign = c.Options("/log", {{"Origin", "https://example.org"}});
    ASSERT_TRUE(foreign);
    // Refused by status and also by the missing header, which is what the browser goes by.
    EXPECT_EQ(foreign->status, 403);
    EXPECT_FALSE(foreign->has_header("Access-Control-Allow-Origin"));

    // A real call carries the header back to a loopback page, and never to another.
    auto mine = c.Get("/log?x=1", {{"Origin", "http://127.0.0.1:9000"}});
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->get_header_value("Access-Control-Allow-Origin"), "http://127.0.0.1:9000");
    auto theirs = c.Get("/log?x=1", {{"Origin", "https://example.org"}});
    ASSERT_TRUE(theirs);
    // Only the header is checked here, not the status: without it the browser keeps the reply from
    // the page.
    EXPECT_FALSE(theirs->has_header("Access-Control-Allow-Origin"));
    // Without --web the API is not a page: no isolation headers.
    EXPECT_FALSE(mine->has_header("Cross-Origin-Embedder-Policy"));
}

TEST_F(DevServerWebTest, RefusesAFolderWithoutABuild) {
    // index.html stays in place, so the missing module alone must be enough for the refusal.
    std::filesystem::remove(dir / "fogbound.wasm");
    EXPECT_THROW(start(dir.string()), std::runtime_error);
}

}  // namespace
