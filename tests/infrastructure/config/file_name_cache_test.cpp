#include "infrastructure/config/file_name_cache.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "config/support/config_sandbox.hpp"
#include "infrastructure/config/private_cache_file.hpp"

namespace velmora::velm::infrastructure::config {
namespace {

using application::port::CachedNames;
using application::port::NameCacheKey;
using testing::ConfigSandbox;
namespace fs = std::filesystem;

const NameCacheKey kKey{
    .profile = "default", .server = "https://v.example", .workspace = "ws-1", .kind = "project"};
const CachedNames kNames{.fetchedAt = 1'800'000'000,
                         .names = {{"p-1", "web", "p-1"}, {"p-2", "my \"project\" ü", ""}}};

class FileNameCacheTest : public ::testing::Test {
  protected:
    fs::path directory() const { return sandbox_.root.path() / "cache" / "velm"; }

    ConfigSandbox sandbox_;
    FileNameCache cache_{directory()};
};

TEST_F(FileNameCacheTest, KeepsEachKeyInAFileOfItsOwn) {
    EXPECT_FALSE(cache_.load(kKey));
    cache_.store(kKey, kNames);
    EXPECT_EQ(cache_.load(kKey), kNames);
    NameCacheKey otherWorkspace = kKey;
    otherWorkspace.workspace = "ws-2";
    EXPECT_FALSE(cache_.load(otherWorkspace));
    EXPECT_NE(cache_.fileFor(otherWorkspace), cache_.fileFor(kKey));
    EXPECT_EQ(cache_.fileFor(kKey).parent_path(), directory());
    // Nothing but the entry is left in the directory: no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(directory()), fs::directory_iterator()), 1);
}

TEST_F(FileNameCacheTest, AnEntryWhoseKeyDiffersIsNotServed) {
    // Two keys hashed to one file would find each other's entry; the key inside decides.
    NameCacheKey other = kKey;
    other.kind = "pipeline";
    cache_.store(other, kNames);
    fs::rename(cache_.fileFor(other), cache_.fileFor(kKey));
    EXPECT_FALSE(cache_.load(kKey));
}

TEST_F(FileNameCacheTest, DamagedEntriesAreIgnoredAndReplaced) {
    cache_.store(kKey, kNames);
    const fs::path file = cache_.fileFor(kKey);
    const std::string good = testing::readFile(file);
    for (const std::string& damaged :
         {good.substr(0, good.size() / 2), std::string("not json"), std::string(""),
          std::string("[]"), std::string("{\"format\":\"1\"}"),
          std::string("{\"fetchedAt\":\"soon\",\"format\":1,\"key\":{},\"names\":[]}")}) {
        sandbox_.writeFile(file, damaged);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_FALSE(cache_.load(kKey)) << damaged;
        cache_.store(kKey, kNames);
        EXPECT_EQ(cache_.load(kKey), kNames) << damaged;
    }
}

#ifndef _WIN32
TEST_F(FileNameCacheTest, IsOwnerOnly) {
    cache_.store(kKey, kNames);
    EXPECT_EQ(fs::status(directory()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(cache_.fileFor(kKey)).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // A file others may read was not written by velm: not served.
    fs::permissions(cache_.fileFor(kKey), fs::perms::group_read, fs::perm_options::add);
    EXPECT_FALSE(cache_.load(kKey));
}

TEST_F(FileNameCacheTest, NeverFollowsALink) {
    cache_.store(kKey, kNames);
    const fs::path file = cache_.fileFor(kKey);
    const fs::path outside = sandbox_.root.path() / "outside.json";
    fs::copy_file(file, outside);
    fs::remove(file);
    fs::create_symlink(outside, file);
    EXPECT_FALSE(cache_.load(kKey));
    const std::string before = testing::readFile(outside);
    cache_.store(kKey, {1, {}});
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_EQ(testing::readFile(outside), before);
    EXPECT_EQ(cache_.load(kKey), (CachedNames{1, {}}));
}

TEST_F(FileNameCacheTest, ADirectoryThatIsALinkIsNotUsed) {
    const fs::path elsewhere = sandbox_.root.path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(directory().parent_path());
    fs::create_symlink(elsewhere, directory());
    cache_.store(kKey, kNames);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_FALSE(cache_.load(kKey));
}
#endif

TEST(FileNameCache, WithoutADirectoryCachesNothing) {
    FileNameCache cache(std::nullopt);
    cache.store(kKey, kNames);
    EXPECT_FALSE(cache.load(kKey));
}

TEST(CacheDirectory, FollowsTheUsersCacheHome) {
    ConfigSandbox sandbox;
#ifdef _WIN32
    sandbox.environment.set("LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local");
    EXPECT_EQ(cacheDirectory(), fs::path("C:\\Users\\u\\AppData\\Local") / "Velm" / "cache");
    sandbox.environment.unset("LOCALAPPDATA");
    EXPECT_FALSE(cacheDirectory());
#else
    sandbox.environment.set("XDG_CACHE_HOME", "/c");
    EXPECT_EQ(cacheDirectory(), fs::path("/c/velm"));
    sandbox.environment.unset("XDG_CACHE_HOME");
    sandbox.environment.set("HOME", "/h");
    EXPECT_EQ(cacheDirectory(), fs::path("/h/.cache/velm"));
    sandbox.environment.unset("HOME");
    EXPECT_FALSE(cacheDirectory());
#endif
}

}  // namespace
}  // namespace velmora::velm::infrastructure::config
