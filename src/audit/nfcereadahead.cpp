#include "nfcereadahead.h"

#include "nfcefile.h"
#include "nfcelistingcache.h"

#include "nfe/notasfiscais.h"

#include <algorithm>
#include <system_error>

namespace {
// Files a worker may read ahead of the listing, per worker.
constexpr std::size_t WindowPerThread = 64;
}

TNFCeReadAhead::TNFCeReadAhead(const QStringList& files, int threads, TNotasFiscais& notas,
                               TNFCeListingCache* cache)
    : files_(files), notas_(notas), cache_(cache)
{
    threads = int(std::min<qsizetype>(threads, files_.size()));
    if (threads <= 1) return;
    window_ = WindowPerThread * std::size_t(threads);
    ring_.resize(window_);
    workers_.reserve(std::size_t(threads));
    try {
        for (int t = 0; t < threads; ++t) workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // No thread to be had: every file is read on the calling thread.
        stopWorkers();
        workers_.clear();
        ring_.assign(ring_.size(), std::nullopt);
        stop_ = false;
        next_ = 0;
    }
}

void TNFCeReadAhead::stopWorkers()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    room_.notify_all();
    for (std::thread& w : workers_) w.join();
}

TNFCeReadAhead::~TNFCeReadAhead() { stopWorkers(); }

int TNFCeReadAhead::DefaultThreads()
{
    // Two per core and at least four: a file not in the system's cache keeps
    // its worker waiting on the disk, and others parse meanwhile.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return int(std::clamp(2 * cores, 4u, 16u));
}

TNFCeReadAhead::Outcome TNFCeReadAhead::Read(TNotasFiscais& notas, const QString& path) const
{
    Outcome out;
    try {
        QByteArray bytes = ReadNFCeBytes(path);
        if (!cache_) {
            out.accepted = ReadNFCeDocuments(notas, std::move(bytes), path, out.documents);
            return out;
        }
        const TNFCeListingCache::Digest digest = TNFCeListingCache::DigestOf(bytes);
        if (std::optional<TNFCeListingCache::Entry> known = cache_->Find(digest)) {
            out.accepted = known->accepted;
            out.documents = std::move(known->documents);
            return out;
        }
        out.accepted = ReadNFCeDocuments(notas, std::move(bytes), path, out.documents);
        cache_->Store(digest, out.accepted, out.documents);
    } catch (...) {
        out.error = std::current_exception();
        out.documents.clear();
    }
    return out;
}

void TNFCeReadAhead::Work()
{
    TNotasFiscais notas;  // each worker reads into a collection of its own
    for (;;) {
        qsizetype i;
        {
            std::unique_lock lock(mutex_);
            room_.wait(lock, [&] { return stop_ || next_ >= files_.size() || next_ < taken_ + qsizetype(window_); });
            if (stop_ || next_ >= files_.size()) return;
            i = next_++;
        }
        Outcome out = Read(notas, files_[i]);
        {
            std::lock_guard lock(mutex_);
            ring_[std::size_t(i) % window_] = std::move(out);
        }
        ready_.notify_all();
    }
}

TNFCeReadAhead::Outcome TNFCeReadAhead::Take(qsizetype i)
{
    if (workers_.empty()) return Read(notas_, files_.at(i));
    Outcome out;
    {
        std::unique_lock lock(mutex_);
        if (i != taken_) throw std::logic_error("TNFCeReadAhead::Take out of order");
        std::optional<Outcome>& slot = ring_[std::size_t(i) % window_];
        ready_.wait(lock, [&] { return slot.has_value(); });
        out = std::move(*slot);
        slot.reset();
        ++taken_;
    }
    room_.notify_all();
    return out;
}
