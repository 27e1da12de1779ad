#include "nfcelistingcache.h"

#include <xxhash.h>

TNFCeListingCache::Digest TNFCeListingCache::DigestOf(QByteArrayView bytes)
{
    const XXH128_hash_t h = XXH3_128bits(bytes.data(), std::size_t(bytes.size()));
    return Digest{h.low64, h.high64};
}

std::optional<TNFCeListingCache::Entry> TNFCeListingCache::Find(const Digest& digest) const
{
    const Share& share = ShareOf(digest);
    std::lock_guard lock(share.mutex);
    const auto it = share.entries.find(digest);
    if (it == share.entries.end()) return std::nullopt;
    return it->second;
}

void TNFCeListingCache::Store(const Digest& digest, bool accepted, Documents documents)
{
    Share& share = ShareOf(digest);
    std::unordered_map<Digest, Entry, DigestHash> dropped;  // freed after the lock is given back
    std::lock_guard lock(share.mutex);
    if (share.entries.size() >= MaxEntries / Shares) dropped.swap(share.entries);
    share.entries.insert_or_assign(digest, Entry{accepted, std::move(documents)});
}

void TNFCeListingCache::Clear()
{
    for (Share& share : shares_) {
        std::lock_guard lock(share.mutex);
        share.entries.clear();
    }
}

std::size_t TNFCeListingCache::Size() const
{
    std::size_t n = 0;
    for (const Share& share : shares_) {
        std::lock_guard lock(share.mutex);
        n += share.entries.size();
    }
    return n;
}
