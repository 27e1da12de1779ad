#pragma once

#include "nfcesummary.h"

#include <QByteArrayView>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

// What reading a file's bytes gave the listing, kept by a 128-bit digest of
// those bytes: listing the same files again (every "Comparar BD x XML" lists
// the folder anew) takes the figures from here instead of parsing each file
// again. Entries depend on the bytes alone, so a changed file is simply a
// new entry. Thread-safe: the listing's workers look up and store at once.
class TNFCeListingCache {
public:
    struct Digest {
        std::uint64_t low = 0, high = 0;
        bool operator==(const Digest&) const = default;
    };
    struct Entry {
        bool accepted = false;
        std::vector<TNFCeSummary> documents;
    };

    static Digest DigestOf(QByteArrayView bytes);

    std::optional<Entry> Find(const Digest& digest) const;
    void Store(const Digest& digest, bool accepted, const std::vector<TNFCeSummary>& documents);
    void Clear();
    std::size_t Size() const;

    // Entries kept at most; past it the cache starts again empty.
    static constexpr std::size_t MaxEntries = 100000;

private:
    struct DigestHash {
        std::size_t operator()(const Digest& d) const { return std::size_t(d.low ^ (d.high * 0x9E3779B97F4A7C15ull)); }
    };
    mutable std::mutex mutex_;
    std::unordered_map<Digest, Entry, DigestHash> entries_;
};
