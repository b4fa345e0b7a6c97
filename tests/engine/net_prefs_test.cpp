/*
 * Checks a store of integers and texts kept in an SQLite file. Each test opens it in a fresh
 * directory of its own and reads values back through the same object or, to prove they reached the
 * disk, through a second one. Refusals are provoked with a competing connection that holds the
 * write lock and with a path that cannot be opened.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "engine/prefs.h"

namespace {

class PrefsTest : public ::testing::Test {
  protected:
    // The test's name is part of the path, so tests running side by side do not share a file.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("fogbound_prefs_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string path() const { return (dir / "prefs.sqlite").string(); }
    void SetUp() override {
        // Clears what an interrupted run may have left, since old values would break the checks
        // for absent keys.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(PrefsTest, KeepsIntegersAndTextsAcrossReopen) {
    {
        // The inner scope closes this store before the next one opens the same file.
        eng::Prefs p(path());
        EXPECT_FALSE(p.has("task_1"));
        EXPECT_EQ(p.get_int("task_1", 7), 7);
        EXPECT_EQ(p.get_string("uid", "-1"), "-1");
        p.set_int("task_1", 2);
        p.set_string("uid", "QmFzZTY0Kz0=");
        p.set_string("empty", "");
        p.set_int("task_1", 3);  // overwrite
        p.flush();
    }
    eng::Prefs p(path());
    EXPECT_TRUE(p.has("task_1"));
    EXPECT_EQ(p.get_int("task_1"), 3);
    EXPECT_EQ(p.get_string("uid"), "QmFzZTY0Kz0=");
    // An empty text counts as stored, so the fallback "x" must not appear.
    EXPECT_TRUE(p.has("empty"));
    EXPECT_EQ(p.get_string("empty", "x"), "");
}

// Nothing is converted: the text "12" does not read as the number 12, nor 5 as "5".
TEST_F(PrefsTest, ReadingTheOtherTypeGivesTheFallback) {
    eng::Prefs p(path());
    p.set_string("a", "12");
    p.set_int("b", 5);
    EXPECT_EQ(p.get_int("a", -9), -9);
    EXPECT_EQ(p.get_string("b", "none"), "none");
}

TEST_F(PrefsTest, RemoveAndRemoveAll) {
    eng::Prefs p(path());
    p.set_int("x", 1);
    p.set_int("y", 2);
    p.remove("x");
    EXPECT_FALSE(p.has("x"));
    EXPECT_TRUE(p.has("y"));
    p.remove("never there");
    p.remove_all();
    EXPECT_FALSE(p.has("y"));
}

// Keys and values are bound, never spliced into SQL.
TEST_F(PrefsTest, KeysAndValuesWithSqlTextAreJustData) {
    eng::Prefs p(path());
    const std::string key = "x'); DROP TABLE prefs; --";
    // The explicit length of 24 keeps the zero byte and what follows; without it the string would
    // end after 13 bytes.
    const std::string value = std::string("it's \"quoted\"\0and binary", 24);
    p.set_string(key, value);
    p.set_int("other", 1);
    EXPECT_EQ(p.get_string(key), value);
    // As a LIKE pattern "%" would match every key; here it must match none.
    p.remove("%");
    EXPECT_TRUE(p.has("other"));
    EXPECT_TRUE(p.has(key));
}

// Another program holding the write lock: every write says it failed, nothing throws, and the store
// works again once the lock is gone.
TEST_F(PrefsTest, AWriteTheDatabaseRefusesReturnsFalse) {
    eng::Prefs p(path());
    ASSERT_TRUE(p.set_int("task_1", 1));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Each refused write waits out the store's busy timeout first, so two kinds of write stand for all.
    EXPECT_FALSE(p.set_int("task_1", 2));
    EXPECT_FALSE(p.remove("task_1"));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(p.get_int("task_1"), 1);
    EXPECT_TRUE(p.set_int("task_1", 3));
    EXPECT_TRUE(p.flush());
    EXPECT_EQ(p.get_int("task_1"), 3);
}

TEST_F(PrefsTest, UnopenablePathThrows) {
    // SQLite can create a missing file but not the directories above it.
    EXPECT_THROW(eng::Prefs((dir / "missing" / "deeper" / "p.sqlite").string()), std::runtime_error);
}

}  // namespace
