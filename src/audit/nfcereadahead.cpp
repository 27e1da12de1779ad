#include "nfcereadahead.h"

#include "nfcelistingcache.h"
#include "nfceeventfile.h"

#include "nfe/invoiceloader.h"
#include "nfe/notasfiscais.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace {
// Files a worker may read ahead of the listing, per worker.
constexpr std::size_t WindowPerThread = 64;
// Files handed over per meeting of the listing with the workers (at most half
// the window, so that workers never wait for room while the listing waits
// for a batch).
constexpr qsizetype Batch = 32;
}

TNFCeReadAhead::TNFCeReadAhead(const QStringList& files, int threads, TNotasFiscais& notas,
                               TNFCeListingCache* cache, Purpose purpose)
    : files_(files), notas_(notas), cache_(cache), purpose_(purpose)
{
    threads = int(std::min<qsizetype>(threads, files_.size()));
    if (threads <= 1) return;
    window_ = WindowPerThread * std::size_t(threads);
    batch_ = std::max<qsizetype>(1, std::min<qsizetype>(Batch, qsizetype(window_) / 2));
    ring_.resize(window_);
    workers_.reserve(std::size_t(threads));
    try {
        for (int t = 0; t < threads; ++t) workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // No thread to be had: every file is read on the calling thread.
        stopWorkers();
        workers_.clear();
        ring_.assign(ring_.size(), Slot{});
        stop_ = false;
        next_ = readyEnd_ = 0;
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
        // One buffer per thread for the bytes of every file it reads.
        thread_local QByteArray bytes;
        struct Trim {  // an unusually large file does not keep its room
            ~Trim()
            {
                if (bytes.capacity() > (qsizetype(1) << 20)) bytes = QByteArray();
            }
        } trim;
        ReadInvoiceFileBytes(path, bytes);
        if (purpose_ == Purpose::FindingsOnly) {
            out.facts = std::make_shared<const TNFeFileFacts>(ReadNFeFileFacts(bytes));
            return out;
        }
        if (IsNFeEventFile(bytes)) {
            out.event = true;
            out.facts = std::make_shared<const TNFeFileFacts>(TNFeFileFacts{std::nullopt, ReadNFeEventFacts(bytes)});
            return out;
        }
        auto invoiceFacts = [&] {
            return std::make_shared<const TNFeFileFacts>(TNFeFileFacts{ReadNFCeInvoiceFacts(bytes), std::nullopt});
        };
        std::optional<TNFCeListingCache::Digest> digest;
        if (cache_) {
            digest = TNFCeListingCache::DigestOf(bytes);
            if (std::optional<TNFCeListingCache::Entry> known = cache_->Find(*digest)) {
                out.accepted = known->accepted;
                out.documents = std::move(known->documents);
                // An entry stored without facts has them taken from the bytes.
                out.facts = known->facts ? std::move(known->facts) : invoiceFacts();
                return out;
            }
        }
        // Before the documents: a file whose documents cannot be read still
        // has its facts.
        out.facts = invoiceFacts();
        std::vector<TNFCeSummary> documents;
        out.accepted = ReadNFCeDocuments(notas, bytes, path, documents);
        out.documents = std::make_shared<const std::vector<TNFCeSummary>>(std::move(documents));
        if (cache_) cache_->Store(*digest, out.accepted, out.documents, out.facts);
    } catch (...) {
        out.error = std::current_exception();
        out.documents.reset();
    }
    return out;
}

void TNFCeReadAhead::Work()
{
    TNotasFiscais notas;  // each worker reads into a collection of its own
    Outcome out;
    qsizetype done = -1;  // the file `out` holds, when >= 0
    for (;;) {
        qsizetype i = -1;
        bool wakeListing = false;
        {
            std::unique_lock lock(mutex_);
            if (done >= 0) {
                // The slot's former outcome, taken long ago, leaves in `out`
                // and is freed below, outside the mutex.
                Slot& slot = ring_[std::size_t(done) % window_];
                std::swap(slot.outcome, out);
                slot.file = done;
                if (done == readyEnd_)
                    while (readyEnd_ < next_ && ring_[std::size_t(readyEnd_) % window_].file == readyEnd_) ++readyEnd_;
                if (awaited_ > 0 && readyEnd_ >= awaited_) {
                    awaited_ = 0;
                    wakeListing = true;
                }
                done = -1;
            }
            const qsizetype count = files_.size();
            if (!stop_ && next_ < count && next_ >= taken_ + qsizetype(window_)) {
                if (wakeListing) {
                    ready_.notify_one();
                    wakeListing = false;
                }
                ++roomWaiters_;
                room_.wait(lock, [&] { return stop_ || next_ < taken_ + qsizetype(window_); });
                --roomWaiters_;
            }
            if (!stop_ && next_ < count) i = next_++;
        }
        if (wakeListing) ready_.notify_one();
        out = Outcome();
        if (i < 0) return;
        out = Read(notas, files_[i]);
        done = i;
    }
}

void TNFCeReadAhead::sync(qsizetype i)
{
    bool wakeWorkers = false;
    {
        std::unique_lock lock(mutex_);
        taken_ = i;
        wakeWorkers = roomWaiters_ > 0 && next_ < taken_ + qsizetype(window_);
        if (readyEnd_ <= i) {
            // Workers asleep for room must pick files before this wait can end.
            if (wakeWorkers) room_.notify_all();
            wakeWorkers = false;
            const qsizetype target = std::min(i + batch_, files_.size());
            awaited_ = target;
            ready_.wait(lock, [&] { return readyEnd_ >= target; });
            awaited_ = 0;
        }
        knownReady_ = readyEnd_;
    }
    nextSync_ = i + batch_;
    if (wakeWorkers) room_.notify_all();
}

const TNFCeReadAhead::Outcome& TNFCeReadAhead::Take(qsizetype i)
{
    if (workers_.empty()) {
        current_ = Read(notas_, files_.at(i));
        return current_;
    }
    if (i != expected_) throw std::logic_error("TNFCeReadAhead::Take out of order");
    if (i >= knownReady_ || i >= nextSync_) sync(i);
    // Read without the mutex: sync saw this slot written, and no worker
    // writes it again before a later sync tells that it was taken.
    ++expected_;
    return ring_[std::size_t(i) % window_].outcome;
}
