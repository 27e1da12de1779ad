// The listing's record of files by their bytes stays bounded and keeps what
// was stored last.
#include "audit/nfcelistingcache.h"

#include <gtest/gtest.h>

TEST(ListingCache, StaysBoundedAndKeepsTheLatestEntries)
{
    TNFCeListingCache cache;
    const std::size_t stored = TNFCeListingCache::MaxEntries + 5000;
    std::vector<TNFCeListingCache::Digest> digests;
    for (std::size_t i = 0; i < stored; ++i) {
        const QByteArray bytes = QByteArray::number(qulonglong(i));
        digests.push_back(TNFCeListingCache::DigestOf(bytes));
        TNFCeSummary s;
        s.nNF = int(i);
        cache.Store(digests.back(), true, std::vector<TNFCeSummary>{s});
        ASSERT_LE(cache.Size(), TNFCeListingCache::MaxEntries);
    }
    // The last files stored are known, with their own figures.
    for (std::size_t i = stored - 100; i < stored; ++i) {
        const auto entry = cache.Find(digests[i]);
        ASSERT_TRUE(entry && entry->documents) << i;
        EXPECT_EQ(entry->documents->at(0).nNF, int(i));
    }
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_FALSE(cache.Find(digests.back()));
}

// Digests that share their low bits all start their search at one slot:
// every one stored is still found with its own figures, storing one again
// replaces its figures, and a digest never stored is not found.
TEST(ListingCache, FindsEveryEntryWhenDigestsCrowdOneSlot)
{
    TNFCeListingCache cache;
    // Pairs share even their whole low half.
    const auto digest = [](std::uint64_t i) { return TNFCeListingCache::Digest{(i / 2) << 20, i * 16 + 1}; };
    const auto figures = [](int nNF) {
        TNFCeSummary s;
        s.nNF = nNF;
        return std::vector<TNFCeSummary>{s};
    };
    constexpr int count = 3000;
    for (int i = 0; i < count; ++i) cache.Store(digest(std::uint64_t(i)), i % 7 != 0, figures(i));
    cache.Store(digest(42), true, figures(-42));
    EXPECT_EQ(cache.Size(), std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const auto entry = cache.Find(digest(std::uint64_t(i)));
        ASSERT_TRUE(entry && entry->documents) << i;
        EXPECT_EQ(entry->documents->at(0).nNF, i == 42 ? -42 : i) << i;
        EXPECT_EQ(entry->accepted, i == 42 || i % 7 != 0) << i;
    }
    EXPECT_FALSE(cache.Find(digest(count)));
    EXPECT_FALSE(cache.Find(TNFCeListingCache::Digest{0, 2}));  // crowds with the first pair
}
