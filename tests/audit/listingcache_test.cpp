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
