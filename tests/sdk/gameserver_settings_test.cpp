/*
 * Checks how BuildSettings are generated, written, read back, laid over a build's defaults and
 * refused when a value is bad. The tests on SettingsTest work on a settings file in a folder of
 * their own, which is either left for the loader to create or filled by write with edited JSON.
 * That JSON mostly starts from generate().to_json(), so a case differs from a valid file only in
 * the keys it changes. The SDK text is also deciphered here, and compared with vectors from
 * net_vectors.json.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/crypto.h"
#include "sdk/ads/house_ads.h"
#include "sdk/settings/build_settings.h"

namespace {

namespace fs = std::filesystem;
using fog::BuildSettings;
using nlohmann::json;

// The folder name joins the process id and the test name, so tests running in parallel processes
// do not share a file.
class SettingsTest : public ::testing::Test {
  protected:
    fs::path dir =
        fs::temp_directory_path() / ("fogbound_settings_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string path() const { return (dir / "cfg" / "settings.json").string(); }
    // Removes the folder without creating it: on a first run the loader has to make both dir and
    // cfg itself.
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override { fs::remove_all(dir); }
    void write(const json& j) {
        fs::create_directories(dir / "cfg");
        std::ofstream(path()) << j.dump();
    }
};

TEST_F(SettingsTest, FirstRunWritesPrivateFreshSettingsThatLaterRunsRead) {
    BuildSettings first = BuildSettings::load_or_create(path(), 8765);
    struct stat st {};
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    // The file holds secrets, so only its owner may read or write it. The mask 0777 drops the file
    // type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(first.game_server_origin, "http://127.0.0.1:8765");
    EXPECT_EQ(first.log_origin, "http://127.0.0.1:8765");
    EXPECT_EQ(first.secret.size(), 24u);
    EXPECT_EQ(first.secret_local.size(), 16u);
    EXPECT_EQ(first.secret_server.size(), 16u);
    EXPECT_EQ(first.sdk_config_key.size(), 16u);

    // The other port shows that the file is read and not made anew: fresh settings would have 9999
    // in their origins. The port counts only when a file is created.
    BuildSettings again = BuildSettings::load_or_create(path(), 9999);
    EXPECT_EQ(again.to_json(), first.to_json());

    BuildSettings other = BuildSettings::generate();
    EXPECT_NE(other.secret, first.secret);
    EXPECT_NE(other.secret_local, first.secret_local);
    EXPECT_NE(other.secret_server, first.secret_server);
}

// A build's settings shipped beside the content: the user's file overrides them key by key, a fresh user
// file takes only what they lack, and a bad value in either is refused.
TEST_F(SettingsTest, TheUsersFileOverridesTheBuildsDefaultsKeyByKey) {
    json defaults = BuildSettings::generate(7000).to_json();
    defaults["game_server_origin"] = "https://play.example.org";
    // Leaves one gap in the defaults, so that exactly one value has to be generated for the user.
    defaults.erase("secret");
    BuildSettings first = BuildSettings::load_over_defaults(path(), defaults);
    EXPECT_EQ(first.game_server_origin, "https://play.example.org");
    EXPECT_EQ(first.secret_local, defaults["secret_local"]);
    EXPECT_EQ(first.secret.size(), 24u);
    const json own = json::parse(std::ifstream(path()));
    // Copying the defaults into the user's file as well would freeze them there, and they would
    // then override those of a later build.
    EXPECT_EQ(own.size(), 1u) << own.dump();  // only the secret the defaults lack
    EXPECT_EQ(own["secret"], first.secret);

    // The secret is written again because the defaults lack it. The caps 0 and 1000 are values at
    // the edge that must be accepted; -1 and 1001 are refused in a test below.
    write({{"secret", first.secret},
           {"ads_fill", 0.25},
           {"ads_daily_revivals", 0},
           {"ads_daily_free_coins", 1000},
           {"game_server_origin", "http://127.0.0.1:9000"}});
    BuildSettings mine = BuildSettings::load_over_defaults(path(), defaults);
    EXPECT_EQ(mine.game_server_origin, "http://127.0.0.1:9000");
    EXPECT_DOUBLE_EQ(mine.ads_fill, 0.25);
    EXPECT_EQ(mine.ads_daily_revivals, 0);
    EXPECT_EQ(mine.ads_daily_free_coins, 1000);
    EXPECT_EQ(mine.secret_server, defaults["secret_server"]);

    // A bad value in the user's file is an error even though the defaults hold a good one for the
    // same key: there is no silent fallback. Plain HTTP is accepted for loopback only.
    write({{"secret", first.secret}, {"game_server_origin", "http://elsewhere.example.org"}});
    EXPECT_THROW(BuildSettings::load_over_defaults(path(), defaults), std::runtime_error);
}

// The SDK deciphers this text with AES-ECB under its key text padded with '0' to 16 characters.
TEST_F(SettingsTest, SdkConfigTextDeciphersToAValidConfiguration) {
    BuildSettings s = BuildSettings::generate();
    // A generated key has 16 characters, so 16 - 16 = 0 zeros are added; a 6-character key would
    // get 10. The count is unsigned, so the key must not be longer than 16.
    std::string key = s.sdk_config_key + std::string(16 - s.sdk_config_key.size(), '0');
    auto bytes = eng::crypto::base64_decode(s.sdk_config_text);
    ASSERT_TRUE(bytes);
    auto plain = eng::crypto::aes_ecb_decrypt(key, *bytes);
    ASSERT_TRUE(plain);
    json config = json::parse(*plain);
    EXPECT_EQ(config["appName"], "Fogbound");
    for (const char* platform : {"androidInfo", "iosInfo"}) {
        // These must be present as strings but may be empty; only rid is also required to have
        // content.
        for (const char* k : {"adjustAppkey", "maxKey", "rid", "iid", "bid", "aid"})
            EXPECT_TRUE(config[platform][k].is_string()) << platform << "." << k;
        EXPECT_FALSE(config[platform]["rid"].get<std::string>().empty());
    }
    // Files written by older versions hold a 6-character key; it still pads and deciphers.
    {
        // Key and text have to change together, since the text can be deciphered only under the
        // key it was enciphered with.
        json older = s.to_json();
        older["sdk_config_key"] = "a1B2c3";
        older["sdk_config_text"] = fog::encipher_sdk_config(fog::default_sdk_config_json(), "a1B2c3");
        std::filesystem::create_directories(std::filesystem::path(path()).parent_path());
        std::ofstream(path()) << older.dump();
        ::chmod(path().c_str(), 0600);
        BuildSettings read = BuildSettings::load_or_create(path(), 8765);
        EXPECT_EQ(read.sdk_config_key, "a1B2c3");
        // The six characters of the key followed by ten '0' characters, written out so that the
        // padding is checked against a literal.
        auto old_plain = eng::crypto::aes_ecb_decrypt("a1B2c30000000000",
                                                      *eng::crypto::base64_decode(read.sdk_config_text));
        ASSERT_TRUE(old_plain);
        EXPECT_EQ(json::parse(*old_plain)["appName"], "Fogbound");
    }
    const auto& v =
        nlohmann::json::parse(std::ifstream(std::string(FOGBOUND_TEST_DATA) + "/net_vectors.json"));
    for (const auto& c : v["sdk_cipher"])
        EXPECT_EQ(fog::encipher_sdk_config(c["text"], c["key_text"]), c["base64"].get<std::string>());
}

TEST_F(SettingsTest, InvalidFilesAreRefusedNamingTheKeyButNeverASecret) {
    json good = BuildSettings::generate().to_json();
    struct Case {
        const char* key;
        json value;
    };
    // A null value stands for a missing key. The texts miss their length narrowly: 15 characters
    // where secret_local needs 16, and 17 where sdk_config_key may have at most 16. The last
    // number is 2^64 - 1, which turns into -1 as a signed 64-bit value and would then pass a check
    // of the upper bound alone.
    for (const Case& c :
         {Case{"game_server_origin", "http://games.example.org"}, Case{"log_origin", "ftp://127.0.0.1"},
          Case{"game_server_origin", nullptr}, Case{"secret", "TooShortSecretValue"},
          Case{"secret_local", "FifteenCharsKey"}, Case{"secret_server", 1234},
          Case{"sdk_config_key", "SeventeenCharKeys"}, Case{"ads_fill", 1.5}, Case{"ads_fail_rate", "often"},
          Case{"ads_daily_revivals", -1}, Case{"ads_daily_revivals", 1.5}, Case{"ads_daily_free_coins", 1001},
          Case{"ads_daily_free_coins", "three"}, Case{"ads_daily_free_coins", 18446744073709551615ull}}) {
        json j = good;
        if (c.value.is_null())
            j.erase(c.key);
        else
            j[c.key] = c.value;
        write(j);
        try {
            BuildSettings::load_or_create(path());
            // Reached only if nothing was thrown. It records the failure without ending the test,
            // so the remaining cases still run.
            ADD_FAILURE() << c.key << " accepted";
        } catch (const std::runtime_error& e) {
            std::string msg = e.what();
            EXPECT_THAT(msg, ::testing::HasSubstr(c.key));
            // A key that starts with "secret" must not have its rejected text repeated in the
            // message, which may end up in a log. The number given for secret_server is not a
            // string and skips this check.
            if (c.value.is_string() && std::string(c.key).find("secret") == 0) {
                EXPECT_THAT(msg, ::testing::Not(::testing::HasSubstr(c.value.get<std::string>())));
            }
        }
    }
    fs::create_directories(dir / "cfg");
    std::ofstream(path()) << "{ not json";
    // The JSON library's parse error does not derive from std::runtime_error, so the loader has to
    // turn it into one for this to pass.
    EXPECT_THROW(BuildSettings::load_or_create(path()), std::runtime_error);
}

TEST_F(SettingsTest, OptionalStandInValuesHaveDefaults) {
    json j = BuildSettings::generate().to_json();
    for (const char* k : {"ads_fill", "ads_latency_seconds", "ads_fail_rate", "ads_countdown_seconds",
                          "ads_daily_revivals", "ads_daily_free_coins", "attribution_file"})
        j.erase(k);
    // Unlike plain HTTP, an HTTPS origin is accepted off loopback.
    j["game_server_origin"] = "https://games.example.org";
    write(j);
    BuildSettings s = BuildSettings::load_or_create(path());
    EXPECT_EQ(s.game_server_origin, "https://games.example.org");
    EXPECT_EQ(s.ads_fill, 1.0);
    EXPECT_EQ(s.ads_fail_rate, 0.0);
    EXPECT_GT(s.ads_countdown_seconds, 0.0);
    // The same caps as the network starts with when no settings file configures it.
    EXPECT_EQ(s.ads_daily_revivals, ZindoNameSpace::HouseAdsSettings{}.dailyRevivals);
    EXPECT_EQ(s.ads_daily_free_coins, ZindoNameSpace::HouseAdsSettings{}.dailyFreeCoins);
    // Comparing the two defaults would also hold if both were 0, so this makes sure that at least
    // one revival a day is allowed.
    EXPECT_GE(s.ads_daily_revivals, 1);
    EXPECT_EQ(s.attribution_file, "");
}

TEST(SettingsPath, FollowsXdgConfigHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the text old points to.
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(BuildSettings::default_path(), "/tmp/xdg-test/fogbound/settings.json");
    unsetenv("XDG_CONFIG_HOME");
    // Without the variable the path lies under the user's home folder, which differs between
    // machines, so only its end is compared.
    EXPECT_THAT(BuildSettings::default_path(), ::testing::EndsWith("/.config/fogbound/settings.json"));
    // If the variable was not set at the start, the unsetenv above has already restored that
    // state.
    if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

}  // namespace
