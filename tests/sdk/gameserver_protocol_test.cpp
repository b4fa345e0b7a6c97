/*
 * Checks the text VlGame puts in a request URL and in its stored settings, with no server
 * involved. Tests on the Protocol fixture start from a client that is configured, attached and
 * then initialised, and take its URLs apart with split_query; the Signature and Cipher tests call
 * static functions and need no client. Expected signatures and cipher texts come from
 * net_vectors.json, because a round trip alone would miss a mistake made the same way in both
 * directions.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <random>

#include "gameserver_fixture.h"

namespace {

using test::kLocalKey;
using test::kSecret;
using test::kServerKey;
using Vorlin::VlGame;

// Keeps order, duplicates and empty pieces, and decodes nothing, so a test sees the raw text that
// was signed. "a=1&b" gives {a,1} and {b,""}.
std::vector<std::pair<std::string, std::string>> split_query(const std::string& url) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string q = url.substr(url.find('?') + 1);
    size_t start = 0;
    // The <= matters for a trailing '&': start then equals q.size() and the last, empty piece is
    // still added. After the final piece start is q.size() + 1, which ends the loop.
    while (start <= q.size()) {
        size_t amp = q.find('&', start);
        if (amp == std::string::npos) amp = q.size();
        std::string piece = q.substr(start, amp - start);
        auto eq = piece.find('=');
        out.emplace_back(piece.substr(0, eq), eq == std::string::npos ? "" : piece.substr(eq + 1));
        start = amp + 1;
    }
    return out;
}

class Protocol : public test::ClientFixture {
  protected:
    void SetUp() override {
        ClientFixture::SetUp();
        // init comes after the base SetUp because it reads the stored user id through the settings
        // attached there.
        vl.init("20007", "1", "1", "https://games.example.org");
    }
};

TEST_F(Protocol, UrlHasTheFixedParameterOrderAndSignsTheRawQuery) {
    std::string url = vl._url("report", "&event=Add_Card&data=1000000000001103");
    ASSERT_EQ(url.rfind("https://games.example.org/log?", 0), 0u) << url;
    auto params = split_query(url);
    std::vector<std::string> keys;
    for (auto& [k, v] : params) keys.push_back(k);
    EXPECT_THAT(keys, ::testing::ElementsAre("action", "ver", "gid", "gver", "cid", "uid", "time", "event",
                                             "data", "sign"));
    EXPECT_EQ(params[0].second, "report");
    EXPECT_EQ(params[1].second, "1");
    EXPECT_EQ(params[2].second, "20007");
    // The settings folder is new for the test, so no user id is stored and the client falls back
    // to -1.
    EXPECT_EQ(params[5].second, "-1");
    EXPECT_EQ(params[8].second, "1000000000001103");
    std::string query = url.substr(url.find('?') + 1);
    // The signature covers the query up to, but without, "&sign=". It is computed over the text as
    // sent, so the test cuts the string rather than joining the split pairs again.
    query = query.substr(0, query.rfind("&sign="));
    EXPECT_EQ(params[9].second, VlGame::_makesign(query, kSecret));
}

struct BaseCase {
    const char* action;
    bool debug;
    const char* path;
    friend void PrintTo(const BaseCase& c, std::ostream* os) { *os << c.action << (c.debug ? " debug" : ""); }
};
// The action "reporting" is there to show that the whole name is compared: a prefix match on
// "report" would send it to /log instead of /game_dev.
class UrlBase : public Protocol, public ::testing::WithParamInterface<BaseCase> {};
TEST_P(UrlBase, DebugMovesEveryActionButReport) {
    vl.setdebug(GetParam().debug);
    std::string url = vl._url(GetParam().action);
    EXPECT_EQ(url.substr(0, url.find('?')), std::string("https://games.example.org") + GetParam().path);
}
INSTANTIATE_TEST_SUITE_P(
    Actions, UrlBase,
    ::testing::Values(BaseCase{"login", false, "/game"}, BaseCase{"login", true, "/game_dev"},
                      BaseCase{"report", false, "/log"}, BaseCase{"report", true, "/log"},
                      BaseCase{"shop", true, "/game_dev"}, BaseCase{"reporting", true, "/game_dev"}));

TEST(Signature, MatchesIndependentlyComputedValues) {
    for (const auto& v : test::net_vectors()["signature"])
        EXPECT_EQ(VlGame::_makesign(v["query"], v["secret"]), v["sign"].get<std::string>()) << v["query"];
    EXPECT_EQ(VlGame::_md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Signature, DoesNotDependOnTheOrderOfThePieces) {
    // The empty piece makes the joined query hold a doubled, leading or trailing '&', depending on
    // where the shuffle puts it; the signature has to stay the same for those too.
    std::vector<std::string> pieces{"action=report", "ver=1",  "gid=20007",          "gver=1",
                                    "cid=1",         "uid=-1", "time=1767225600000", "event=Day_Start",
                                    "data=3",        ""};
    auto join = [&] {
        std::string s;
        for (size_t i = 0; i < pieces.size(); ++i) s += (i ? "&" : "") + pieces[i];
        return s;
    };
    std::string first = VlGame::_makesign(join(), kSecret);
    // A fixed seed repeats the same orders on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(7);
    for (int i = 0; i < 10; ++i) {
        std::shuffle(pieces.begin(), pieces.end(), rng);
        EXPECT_EQ(VlGame::_makesign(join(), kSecret), first) << join();
    }
    // Guards against a signature that ignores its secret, which the comparisons above would not
    // notice.
    EXPECT_NE(VlGame::_makesign(join(), "OtherSecretForTests00024"), first);
}

// The time is the same instant on every device: UTC milliseconds, whatever the local zone.
TEST_F(Protocol, TimeIsUtcMillisecondsInAnyZone) {
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate the text getenv returned; from here on old only tells
    // whether TZ was set.
    std::string saved = old ? old : "";
    for (const char* zone : {"UTC", "Pacific/Kiritimati", "America/St_Johns"}) {
        setenv("TZ", zone, 1);
        tzset();
        // time() reads a coarser clock than the millisecond one, so allow a second either side: a zone
        // mistake is off by hours.
        long long before = (static_cast<long long>(std::time(nullptr)) - 1) * 1000;
        auto params = split_query(vl._url("login"));
        // time() drops the fraction, so one second of the two covers that and the other the
        // coarser clock. At 100.7 s the bounds are 99000 and 102000, and t is about 100700.
        long long after = (static_cast<long long>(std::time(nullptr)) + 2) * 1000;
        long long t = std::stoll(params[6].second);
        EXPECT_EQ(params[6].first, "time");
        EXPECT_GE(t, before) << zone;
        EXPECT_LT(t, after) << zone;
        EXPECT_EQ(params[6].second, std::to_string(t));  // no leading zeros or fraction
    }
    // The zone belongs to the whole process, so later tests would inherit the last one. An unset
    // TZ is unset again, since an empty value is not the same thing.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Cipher, MatchesIndependentlyComputedTextsAndRoundTrips) {
    for (const auto& v : test::net_vectors()["vl_cipher"]) {
        EXPECT_EQ(VlGame::_encrypt(v["text"], v["key"]), v["base64"].get<std::string>()) << v["text"];
        EXPECT_EQ(VlGame::_decrypt(v["base64"], v["key"]), v["text"].get<std::string>());
    }
}

TEST(Cipher, DecryptFailsOnBadInputAndDropsAByteOrderMark) {
    std::string good = VlGame::_encrypt("123456789", kLocalKey);
    EXPECT_THROW(VlGame::_decrypt("not base64!", kLocalKey), std::runtime_error);
    EXPECT_THROW(VlGame::_decrypt(good, kServerKey), std::runtime_error);
    EXPECT_THROW(VlGame::_decrypt("", kLocalKey), std::runtime_error);
    // Four base64 characters less still leave well-formed base64, so this failure has to come from
    // the shortened cipher text and not from the decoding.
    EXPECT_THROW(VlGame::_decrypt(good.substr(0, good.size() - 4), kLocalKey), std::runtime_error);
    // The bytes FF and FE cannot occur in UTF-8. Key and cipher text are right here, so the
    // refusal concerns the deciphered text itself.
    EXPECT_THROW(VlGame::_decrypt(VlGame::_encrypt("\xff\xfe", kLocalKey), kLocalKey), std::runtime_error);
    EXPECT_EQ(VlGame::_decrypt(VlGame::_encrypt("\xEF\xBB\xBFok", kLocalKey), kLocalKey), "ok");
}

TEST_F(Protocol, UserIdRoundTripsThroughStoredSettings) {
    vl.setuid("-1", false);
    // The stored text is the independently computed cipher text of "-1" under the local key.
    EXPECT_EQ(prefs->get_string("uid"), test::net_vectors()["vl_cipher"][0]["base64"].get<std::string>());
    Vorlin::VlGame later;
    later.attach(http.get(), prefs.get(), &dispatcher, [this] { return now; });
    later.init("20007", "1", "1", "https://games.example.org");
    // A failed read would give "-1" as well, so the nine-digit id below is what proves that the
    // stored text is really deciphered.
    EXPECT_EQ(later.getuid(), "-1");

    vl.setuid("123456789", false);
    // The second init makes this client read the settings again; it still holds "-1" from the
    // first.
    later.init("20007", "1", "1", "https://games.example.org");
    EXPECT_EQ(later.getuid(), "123456789");
    EXPECT_EQ(split_query(later._url("login"))[5].second, "123456789");
    later.detach();

    // With true the id arrives enciphered under the local key and is deciphered first; with false,
    // as above, it is plain text. Either way the settings hold cipher text.
    vl.setuid(VlGame::_encrypt("555666777", kLocalKey), true);
    EXPECT_EQ(vl.getuid(), "555666777");
    EXPECT_EQ(VlGame::_decrypt(prefs->get_string("uid"), kLocalKey), "555666777");
}

TEST_F(Protocol, UndecipherableUserIdsBecomeMinusOne) {
    // init keeps a bad stored text in place; setuid overwrites it.
    prefs->set_string("uid", "garbage==");
    vl.init("20007", "1", "1", "https://games.example.org");
    EXPECT_EQ(vl.getuid(), "-1");
    EXPECT_EQ(prefs->get_string("uid"), "garbage==");
    prefs->set_string("uid", VlGame::_encrypt("123456789", kServerKey));  // wrong key
    vl.init("20007", "1", "1", "https://games.example.org");
    EXPECT_EQ(vl.getuid(), "-1");

    vl.setuid("%%%", true);
    EXPECT_EQ(vl.getuid(), "-1");
    EXPECT_EQ(VlGame::_decrypt(prefs->get_string("uid"), kLocalKey), "-1");
    // With nothing stored, init falls back to -1 in memory only and must not create the key.
    prefs->remove("uid");
    vl.init("20007", "1", "1", "https://games.example.org");
    EXPECT_EQ(vl.getuid(), "-1");
    EXPECT_FALSE(prefs->has("uid"));
}

TEST_F(Protocol, GettersAndRefusedOrigins) {
    vl.init("20007", "2", "9", "http://games.example.org");  // plain HTTP off loopback
    EXPECT_EQ(vl.getgid(), "20007");
    EXPECT_EQ(vl.getgver(), "2");
    EXPECT_EQ(vl.getcid(), "9");
    bool failed = false;
    // No frame is stepped before the check, so the error callback has to run inside login itself,
    // and no transfer may have been started.
    vl.login([](const std::string&) { FAIL(); }, [&] { failed = true; });
    EXPECT_TRUE(failed);
    EXPECT_EQ(http->in_flight(), 0u);
}

}  // namespace
