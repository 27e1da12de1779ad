#pragma once

#include "nfceeventfile.h"
#include "nfe/nfcesummary.h"

#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// What reading a file's bytes gave the listing, kept by a 128-bit digest of
// those bytes: listing the same files again (every "Comparar BD x XML" lists
// the folder anew) takes the figures, and the facts the findings use, from
// here instead of parsing each file again. Entries depend on the bytes alone, so a changed file is simply a
// new entry. Thread-safe: the listing's workers look up and store at once.
class TNFCeListingCache {
public:
    struct Digest {
        std::uint64_t low = 0, high = 0;
        bool operator==(const Digest&) const = default;
    };
    // The figures of a file's documents, shared (never changed once stored)
    // by the cache and every listing that takes them: storing and finding
    // copy a pointer, not the figures, while the other workers wait.
    using Documents = std::shared_ptr<const std::vector<TNFCeSummary>>;
    struct Entry {
        bool accepted = false;
        Documents documents;
        TNFeFileFactsPtr facts;  // null when stored without them
    };

    static Digest DigestOf(QByteArrayView bytes);

    std::optional<Entry> Find(const Digest& digest) const;
    void Store(const Digest& digest, bool accepted, Documents documents, TNFeFileFactsPtr facts = nullptr);
    void Store(const Digest& digest, bool accepted, std::vector<TNFCeSummary> documents, TNFeFileFactsPtr facts = nullptr)
    {
        Store(digest, accepted, std::make_shared<const std::vector<TNFCeSummary>>(std::move(documents)), std::move(facts));
    }
    void Clear();
    std::size_t Size() const;

    // Entries kept at most; past it the cache starts again empty (one
    // share of the entries at a time).
    static constexpr std::size_t MaxEntries = 100000;

private:
    // The entries in shares by digest, each with its own lock, so that the
    // workers of a listing seldom wait for one another. A share is an open
    // table probed from the digest's low bits (digests are uniform already),
    // so a look-up mostly touches one slot.
    static constexpr std::size_t Shares = 16;
    struct Slot {
        Digest digest;
        Entry entry;
        bool used = false;
    };
    struct alignas(64) Share {
        mutable std::mutex mutex;
        std::vector<Slot> table;  // a power of two in size, at most half used
        std::size_t used = 0;
        // The slot holding `digest`, or the free one where it would go; the
        // table must have a free slot.
        Slot& SlotFor(const Digest& digest);
        const Slot* Find(const Digest& digest) const;
    };
    std::array<Share, Shares> shares_;
    Share& ShareOf(const Digest& d) { return shares_[std::size_t(d.high % Shares)]; }
    const Share& ShareOf(const Digest& d) const { return shares_[std::size_t(d.high % Shares)]; }
};
