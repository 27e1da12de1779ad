#pragma once

#include "nfceeventfile.h"
#include "nfe/nfcesummary.h"

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class TNotasFiscais;
class TNFCeListingCache;

// Reads the files of a listing ahead of the listing, on worker threads, so
// that parsing uses every core while the listing fills its grid in file order.
//
// Take(0), Take(1), ... hand out what reading each file gave, in the order of
// the list, exactly as ReadNFCeFile would have given it on the calling thread:
// the documents' figures, the file refused by both readers, or the exception
// it raised (rethrown by Rethrow); and, from the same bytes, the facts the
// findings use (see TNFeFileFacts), so that the findings of a listed folder
// need no second reading of its files. Workers stay at most a fixed window of
// files ahead of the listing, so memory does not grow with the folder.
// Destroying the object stops the workers (files not yet taken are dropped).
class TNFCeReadAhead {
public:
    // What the files are read for: the listing (the documents' figures and
    // the findings' facts), or the findings' facts alone (no document is
    // parsed; only `facts` and `error` are set).
    enum class Purpose { Listing, FindingsOnly };

    struct Outcome {
        bool accepted = false;
        // An event or voiding file (see nfceeventfile.h): no invoice, no
        // row of the listing, not an invalid file either.
        bool event = false;
        // The documents' figures, shared with the listing's cache; null when
        // there are none.
        std::shared_ptr<const std::vector<TNFCeSummary>> documents;
        // What the findings use of the file's bytes; null when they could not
        // be read. Set also when parsing the documents threw afterwards.
        TNFeFileFactsPtr facts;
        std::exception_ptr error;  // set when reading the file threw
        const std::vector<TNFCeSummary>& Documents() const
        {
            static const std::vector<TNFCeSummary> none;
            return documents ? *documents : none;
        }
        // Throws the file's error again, if it had one.
        void Rethrow() const
        {
            if (error) std::rethrow_exception(error);
        }
    };

    // threads <= 1 reads each file on the calling thread when it is taken,
    // using `notas`; more starts that many workers with collections of their
    // own. With a cache, files whose bytes it knows are not parsed again,
    // and what parsing gives (short of an error) is stored in it.
    TNFCeReadAhead(const QStringList& files, int threads, TNotasFiscais& notas,
                   TNFCeListingCache* cache = nullptr, Purpose purpose = Purpose::Listing);
    ~TNFCeReadAhead();
    TNFCeReadAhead(const TNFCeReadAhead&) = delete;
    TNFCeReadAhead& operator=(const TNFCeReadAhead&) = delete;

    // The outcome of files[i]; i must count up from 0 by one. It stays valid
    // until the next Take or the end of the object: the workers free it
    // later, off the listing's thread.
    const Outcome& Take(qsizetype i);

    // The workers a listing uses by default: two per core, 4 to 16.
    static int DefaultThreads();

private:
    Outcome Read(TNotasFiscais& notas, const QString& path) const;
    void Work();
    void stopWorkers();
    // The listing's side of the hand-off before it takes files[i]: tells the
    // workers how far it has taken, wakes those waiting for room, and waits,
    // when files[i] is not read yet, until a batch of files from i on is.
    void sync(qsizetype i);

    const QStringList files_;
    TNotasFiscais& notas_;
    TNFCeListingCache* cache_;
    const Purpose purpose_;
    std::size_t window_ = 0;
    // Files the two sides hand over between meetings under the mutex: the
    // listing meets the workers once per batch, and waits for a batch rather
    // than for each file, so that neither side sleeps and wakes per file.
    qsizetype batch_ = 1;
    // File i in ring_[i % window_]. A worker writes a slot only once the
    // listing has told that it took the file held there before; the listing
    // reads a slot only after readyEnd_ showed it written: the mutex orders
    // both. The worker that writes a slot frees the outcome it held.
    struct Slot {
        qsizetype file = -1;  // whose outcome it holds
        Outcome outcome;
    };
    std::vector<Slot> ring_;
    Outcome current_;  // what Take gives when there are no workers
    std::mutex mutex_;
    std::condition_variable ready_;  // the batch the listing waits for was read
    std::condition_variable room_;   // the listing took files, or stop

    // Under mutex_.
    qsizetype next_ = 0;          // the next file a worker picks
    qsizetype taken_ = 0;         // files the listing has told it took
    qsizetype readyEnd_ = 0;      // files [0, readyEnd_) are read
    qsizetype awaited_ = 0;       // readyEnd_ the listing sleeps for; 0: not asleep
    int roomWaiters_ = 0;         // workers asleep for want of room
    bool stop_ = false;

    // The listing's own.
    qsizetype expected_ = 0;      // the next i of Take
    qsizetype knownReady_ = 0;    // readyEnd_ as last seen
    qsizetype nextSync_ = 0;      // Take meets the workers again at this file

    std::vector<std::thread> workers_;
};
