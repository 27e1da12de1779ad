#include "nfcelistingcache.h"

#include <xxhash.h>

TNFCeListingCache::Digest TNFCeListingCache::DigestOf(QByteArrayView bytes)
{
    const XXH128_hash_t h = XXH3_128bits(bytes.data(), std::size_t(bytes.size()));
    return Digest{h.low64, h.high64};
}

std::optional<TNFCeListingCache::Entry> TNFCeListingCache::Find(const Digest& digest) const
{
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(digest);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

void TNFCeListingCache::Store(const Digest& digest, bool accepted, const std::vector<TNFCeSummary>& documents)
{
    std::lock_guard lock(mutex_);
    if (entries_.size() >= MaxEntries) entries_.clear();
    entries_.insert_or_assign(digest, Entry{accepted, documents});
}

void TNFCeListingCache::Clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
}

std::size_t TNFCeListingCache::Size() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}
