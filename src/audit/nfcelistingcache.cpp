/*
 * Keeps the results of reading files under a digest of their bytes, spread over shares that are
 * locked one by one. Store fills and grows a share's table, and Find probes it along the same
 * path.
 */
#include "nfcelistingcache.h"

#include <xxhash.h>

#include <algorithm>

TNFCeListingCache::Digest TNFCeListingCache::DigestOf(QByteArrayView bytes)
{
    const XXH128_hash_t h = XXH3_128bits(bytes.data(), std::size_t(bytes.size()));
    return Digest{h.low64, h.high64};
}

TNFCeListingCache::Slot& TNFCeListingCache::Share::SlotFor(const Digest& digest)
{
    const std::size_t mask = table.size() - 1;
    // Wraps round by the mask, which needs a size that is a power of two, and ends only at a match
    // or a free slot.
    for (std::size_t i = std::size_t(digest.low) & mask;; i = (i + 1) & mask)
        if (!table[i].used || table[i].digest == digest) return table[i];
}

const TNFCeListingCache::Slot* TNFCeListingCache::Share::Find(const Digest& digest) const
{
    if (table.empty()) return nullptr;
    const std::size_t mask = table.size() - 1;
    // Slots are never freed singly, so a free one proves the digest absent.
    for (std::size_t i = std::size_t(digest.low) & mask; table[i].used; i = (i + 1) & mask)
        if (table[i].digest == digest) return &table[i];
    return nullptr;
}

std::optional<TNFCeListingCache::Entry> TNFCeListingCache::Find(const Digest& digest) const
{
    const Share& share = ShareOf(digest);
    std::lock_guard lock(share.mutex);
    if (const Slot* slot = share.Find(digest)) return slot->entry;
    return std::nullopt;
}

void TNFCeListingCache::Store(const Digest& digest, bool accepted, Documents documents, TNFeFileFactsPtr facts)
{
    Share& share = ShareOf(digest);
    // Declared before the lock, hence destroyed after it.
    std::vector<Slot> dropped;  // freed after the lock is given back
    std::lock_guard lock(share.mutex);
    // A share holds up to 100000 / 16 = 6250 entries.
    if (share.used >= MaxEntries / Shares) {
        dropped.swap(share.table);
        share.used = 0;
    }
    // Keeps the table at most half used: the 33rd entry turns 64 slots into 128.
    if (2 * (share.used + 1) > share.table.size()) {
        // Twice the room, the entries moved to their new places.
        std::vector<Slot> old(std::max<std::size_t>(64, 2 * share.table.size()));
        old.swap(share.table);
        for (Slot& s : old)
            if (s.used) share.SlotFor(s.digest) = std::move(s);
        if (dropped.empty()) dropped.swap(old);
    }
    Slot& slot = share.SlotFor(digest);
    // Storing a known digest again replaces its entry without counting it twice.
    if (!slot.used) ++share.used;
    slot = Slot{digest, Entry{accepted, std::move(documents), std::move(facts)}, true};
}

void TNFCeListingCache::Clear()
{
    for (Share& share : shares_) {
        std::vector<Slot> dropped;
        std::lock_guard lock(share.mutex);
        dropped.swap(share.table);
        share.used = 0;
    }
}

std::size_t TNFCeListingCache::Size() const
{
    std::size_t n = 0;
    // Locks one share at a time, so the sum may mix moments while others store.
    for (const Share& share : shares_) {
        std::lock_guard lock(share.mutex);
        n += share.used;
    }
    return n;
}
