#include "platform/drawing/BoundedCache.h"

#include <gtest/gtest.h>

using platform::BoundedCache;

namespace {

// A cache of byte arrays sized by their length, on a clock the test moves.
struct Fixture
{
    qint64 now = 0;
    BoundedCache<QByteArray> cache{100, 1000, [](const QByteArray& v) { return qint64(v.size()); },
                                   [this] { return now; }};
};

} // namespace

TEST(BoundedCache, KeepsWithinItsSizeDroppingTheLeastRecentlyUsed)
{
    Fixture f;
    f.cache.insert("a", QByteArray(40, 'a'));
    f.now = 1;
    f.cache.insert("b", QByteArray(40, 'b'));
    f.now = 2;
    ASSERT_TRUE(f.cache.find("a")); // "a" is now the more recent
    f.now = 3;
    f.cache.insert("c", QByteArray(40, 'c'));

    EXPECT_TRUE(f.cache.find("a"));
    EXPECT_FALSE(f.cache.find("b"));
    EXPECT_EQ(*f.cache.find("c"), QByteArray(40, 'c'));
    EXPECT_EQ(f.cache.bytes(), 80);

    // Replacing a value counts its size once; a value above the whole budget is not kept
    // and leaves the others alone.
    f.cache.insert("c", QByteArray(10, 'x'));
    EXPECT_EQ(f.cache.bytes(), 50);
    f.cache.insert("huge", QByteArray(101, 'h'));
    EXPECT_FALSE(f.cache.find("huge"));
    EXPECT_EQ(f.cache.count(), 2);
}

TEST(BoundedCache, DropsWhatWentUnusedForLongerThanTheAgeLimit)
{
    Fixture f;
    f.cache.insert("old", "1");
    f.cache.insert("used", "2");
    f.now = 900;
    ASSERT_TRUE(f.cache.find("used"));
    f.now = 1500;

    EXPECT_FALSE(f.cache.find("old"));
    EXPECT_TRUE(f.cache.find("used"));
    EXPECT_EQ(f.cache.count(), 1);
    EXPECT_EQ(f.cache.bytes(), 1);
}

// Of many entries, eviction and age take the least recently used first, however the
// uses interleave.
TEST(BoundedCache, OfManyEntriesTheLeastRecentlyUsedGoFirst)
{
    Fixture f;
    for (int i = 0; i < 10; ++i) {
        f.now = i;
        f.cache.insert(QByteArray::number(i), QByteArray(10, 'v'));
    }
    for (const int used : {0, 2, 4}) {
        ++f.now;
        ASSERT_TRUE(f.cache.find(QByteArray::number(used)));
    }
    for (const char* added : {"new1", "new2"}) {
        ++f.now;
        f.cache.insert(added, QByteArray(10, 'n'));
    }
    EXPECT_FALSE(f.cache.find("1"));
    EXPECT_FALSE(f.cache.find("3"));
    EXPECT_EQ(f.cache.count(), 10);
    EXPECT_EQ(f.cache.bytes(), 100);

    // 1,000 ms after "4" was last used (at 12), only it and what came later remain.
    f.now = 1012;
    EXPECT_TRUE(f.cache.find("4"));
    EXPECT_FALSE(f.cache.find("2"));
    EXPECT_TRUE(f.cache.find("new1"));
    EXPECT_TRUE(f.cache.find("new2"));
    EXPECT_EQ(f.cache.count(), 3);
    EXPECT_EQ(f.cache.bytes(), 30);
}
