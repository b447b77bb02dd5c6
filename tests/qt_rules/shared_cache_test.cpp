// The resources' cache: shared while held, a budget of recently used ones kept, the rest let go.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/qt/rules/shared_cache.h"

namespace rehearse {
namespace {

struct Blob {
  std::size_t size;
};

class SharedCacheTest : public ::testing::Test {
 protected:
  SharedCache<Blob> cache{100, [](const Blob& b) { return b.size; }};
  // Puts a blob of this size and lets it go.
  void putReleased(const std::string& path, std::size_t size) { cache.put(path, std::make_shared<Blob>(Blob{size})); }
  bool known(const std::string& path) { return cache.find(path).has_value(); }
};

TEST_F(SharedCacheTest, AHeldValueIsSharedWhateverTheBudget) {
  auto big = std::make_shared<Blob>(Blob{1000});
  cache.put("background", big);
  for (int i = 0; i < 5; ++i) putReleased("icon" + std::to_string(i), 40);
  auto found = cache.find("background");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->get(), big.get()) << "decoded once, not again";
}

TEST_F(SharedCacheTest, ReleasedValuesAreKeptOnlyUpToTheBudgetMostRecentFirst) {
  putReleased("a", 40);
  putReleased("b", 40);
  EXPECT_TRUE(known("a"));  // asked again: now the most recent
  putReleased("c", 40);     // over the budget: the least recent goes
  EXPECT_TRUE(known("a"));
  EXPECT_FALSE(known("b"));
  EXPECT_TRUE(known("c"));
  EXPECT_LE(cache.keptBytes(), 100u);
  putReleased("huge", 500);
  EXPECT_FALSE(known("huge")) << "one larger than the whole budget is not kept once let go";
  EXPECT_LE(cache.keptBytes(), 100u);
}

TEST_F(SharedCacheTest, AMissingPathIsRememberedAsMissing) {
  cache.put("nothing", nullptr);
  auto found = cache.find("nothing");
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, nullptr);
  EXPECT_FALSE(known("never asked"));
}

TEST_F(SharedCacheTest, PuttingAPathAgainReplacesItsValue) {
  putReleased("a", 40);
  auto fresh = std::make_shared<Blob>(Blob{10});
  cache.put("a", fresh);
  EXPECT_EQ(cache.find("a")->get(), fresh.get());
  EXPECT_EQ(cache.keptBytes(), 10u);
}

}  // namespace
}  // namespace rehearse
