/*
 * Decodes pictures on two worker lanes: one for the picture that was asked for, and one that runs
 * at lower priority to preload pictures likely to be wanted next. Finished preloads are kept in a
 * cache with a byte budget. Each decode carries a ticket; lane callbacks go through Post to
 * Arrived on the event loop, and Arrived drops any result whose ticket no longer matches the slot
 * in flight. m_wanted holds the ticket whose result is to be delivered. Load first reuses an
 * unclaimed or cached result, then a decode of the same key already running, and only then starts
 * a new decode.
 */
#include "picturebox/control/PictureLoader.h"

#include "common/Paths.h"

#include <algorithm>
#include <utility>

namespace orv {

namespace {

// Preloads run below the requested picture and the window's own work.
constexpr int kPreloadNiceness = 10;

// The lane receives a copy of the limits with its niceness raised, so preloads run below other
// work.
sandbox::DecoderLimits PreloadLimits(sandbox::DecoderLimits limits) {
    limits.niceness = kPreloadNiceness;
    return limits;
}

bool Holds(const std::vector<DecodeKey>& keys, const DecodeKey& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string FileName(const QString& path) {
    return PathToLocalName(path).toStdString();
}

} // namespace

// Both lanes call back through Post with their own preload flag. The lambdas capture this, which
// is why the destructor resets the lanes explicitly.
PictureLoader::PictureLoader(QObject* parent)
    : QObject(parent), m_shownLane(std::make_unique<DecodeLane>(
                           [this](uint64_t ticket, modFreeImage::DecodeResult result) {
                               Post(false, ticket, std::move(result));
                           })),
      m_preloadLane(
          std::make_unique<DecodeLane>([this](uint64_t ticket, modFreeImage::DecodeResult result) {
              Post(true, ticket, std::move(result));
          })) {
    m_cache.SetBudget(DefaultPreloadBudget());
}

PictureLoader::~PictureLoader() {
    // The lanes' threads end first; what they posted is dropped with this object.
    m_shownLane.reset();
    m_preloadLane.reset();
}

void PictureLoader::Post(bool preload, uint64_t ticket, modFreeImage::DecodeResult result) {
    // When a blocking Load waits for this exact ticket, the event loop is stuck inside Load. So
    // the result is handed over through the mutex and condition variable instead of a queued call.
    if (!preload && m_waitTicket.load() == ticket) {
        const std::lock_guard lock(m_handoffMutex);
        m_handedOff = std::move(result);
        m_handoffReady.notify_all();
        return;
    }
    // The result is moved into a shared pointer so the queued lambda can carry it without copying
    // the result.
    auto shared = std::make_shared<modFreeImage::DecodeResult>(std::move(result));
    QMetaObject::invokeMethod(
        this, [this, preload, ticket, shared] { Arrived(preload, ticket, std::move(*shared)); },
        Qt::QueuedConnection);
}

void PictureLoader::Load(const QString& path, const modFreeImage::DecodeOptions& options) {
    const std::optional<DecodeKey> key = KeyFor(path, options);
    // The path is kept for whichever ticket ends up wanted, including a preload that is taken
    // over.
    m_wantedPath = path;
    std::optional<modFreeImage::DecodeResult> unclaimed;
    // An unclaimed result is used only for the same key; on every Load any other unclaimed result
    // is thrown away.
    if (m_unclaimed && key && m_unclaimed->first == *key) {
        unclaimed = std::move(m_unclaimed->second);
    }
    m_unclaimed.reset();
    if (key) {
        std::optional<modFreeImage::DecodeResult> kept =
            unclaimed ? std::move(unclaimed) : m_cache.Take(*key);
        if (kept) {
            Cancel();
            if (m_waitForDelivery) {
                Deliver(path, std::move(*kept));
                return;
            }
            // Handed over from the event loop all the same, as a decode's result would be.
            const uint64_t ticket = ++m_nextTicket;
            m_wanted = ticket;
            auto shared = std::make_shared<modFreeImage::DecodeResult>(std::move(*kept));
            QMetaObject::invokeMethod(
                this,
                [this, ticket, path, shared] {
                    if (m_wanted == ticket) {
                        m_wanted.reset();
                        Deliver(path, std::move(*shared));
                    }
                },
                Qt::QueuedConnection);
            return;
        }
        // The picture is being decoded already: its result is the answer.
        if (!m_waitForDelivery && m_shown && m_shown->key == key) {
            m_wanted = m_shown->ticket;
            return;
        }
        // A preload of the same key is adopted: the shown lane is cancelled, and Arrived delivers
        // the preload's result because its ticket is now wanted.
        if (!m_waitForDelivery && m_preloading && m_preloading->key == key) {
            m_shownLane->Cancel();
            m_shown.reset();
            m_wanted = m_preloading->ticket;
            return;
        }
    }
    // A new decode stops the running preload. NextPreload starts preloads again once this decode
    // has arrived.
    m_preloadLane->Cancel();
    m_preloading.reset();
    const uint64_t ticket = ++m_nextTicket;
    m_shown = InFlight{ticket, key, path};
    m_wanted = ticket;
    ++m_requestDecodes;
    if (!m_waitForDelivery) {
        m_shownLane->Start(ticket, FileName(path), options);
        return;
    }
    // The wait ticket is set before Start, so that even a lane which finishes at once has its Post
    // see the ticket.
    m_waitTicket = ticket;
    m_shownLane->Start(ticket, FileName(path), options);
    modFreeImage::DecodeResult result;
    {
        std::unique_lock lock(m_handoffMutex);
        // The predicate keeps a spurious wakeup from reading an empty hand-off.
        m_handoffReady.wait(lock, [this] { return m_handedOff.has_value(); });
        result = std::move(*m_handedOff);
        m_handedOff.reset();
    }
    // The ticket is cleared so that later results are queued as usual.
    m_waitTicket = 0;
    Arrived(false, ticket, std::move(result));
}

void PictureLoader::Cancel() {
    m_wanted.reset();
    m_shownLane->Cancel();
    m_shown.reset();
}

void PictureLoader::Arrived(bool preload, uint64_t ticket, modFreeImage::DecodeResult result) {
    std::optional<InFlight>& slot = preload ? m_preloading : m_shown;
    if (!slot || slot->ticket != ticket) {
        return; // abandoned after it was posted
    }
    const InFlight done = *slot;
    slot.reset();
    // A finished preload key is marked as tried whatever the outcome, so NextPreload does not
    // start it again for the current list.
    if (done.key && preload) {
        m_preloadTried.push_back(*done.key);
    }
    // With no delivery callback, the wanted result is kept as unclaimed for the next Load of the
    // same key, and Preloaded is raised for it.
    if (m_wanted == ticket && !m_delivery) {
        m_wanted.reset();
        if (done.key) {
            m_unclaimed.emplace(*done.key, std::move(result));
            emit Preloaded(done.path);
        }
    } else if (m_wanted == ticket) {
        m_wanted.reset();
        Deliver(m_wantedPath, std::move(result));
    } else if (preload && done.key && Holds(m_preloadKeys, *done.key) &&
               m_cache.Put(*done.key, std::move(result))) {
        emit Preloaded(done.path);
    }
    // Every result that reaches this point lets the next preload start.
    NextPreload();
}

void PictureLoader::Deliver(const QString& path, modFreeImage::DecodeResult result) {
    // The delivery callback is optional; Delivered is raised either way.
    if (m_delivery) {
        m_delivery(path, std::move(result));
    }
    emit Delivered(path);
}

void PictureLoader::Preload(const std::vector<PreloadItem>& pictures) {
    m_preloadKeys.clear();
    m_preloadOptions.clear();
    // Keys and options are kept in parallel by index. Pictures for which KeyFor gives no key are
    // left out.
    for (const PreloadItem& picture : pictures) {
        if (std::optional<DecodeKey> key = KeyFor(picture.path, picture.options)) {
            m_preloadKeys.push_back(*key);
            m_preloadOptions.push_back(picture.options);
        }
    }
    // A new list clears the tried keys, so earlier failures are tried again.
    m_preloadTried.clear();
    m_cache.KeepOnly(m_preloadKeys);
    // The running preload is kept if it is the wanted one or if its key is still in the new list.
    if (m_preloading && m_wanted != m_preloading->ticket &&
        (!m_preloading->key || !Holds(m_preloadKeys, *m_preloading->key))) {
        m_preloadLane->Cancel();
        m_preloading.reset();
    }
    NextPreload();
}

void PictureLoader::DropPreloads() {
    m_preloadKeys.clear();
    m_preloadOptions.clear();
    m_preloadTried.clear();
    m_cache.Clear();
    if (m_preloading && m_wanted != m_preloading->ticket) {
        m_preloadLane->Cancel();
        m_preloading.reset();
    }
}

void PictureLoader::SetPreloadBudget(uint64_t bytes) {
    if (bytes == m_cache.Budget()) {
        return;
    }
    m_cache.SetBudget(bytes);
    // After a budget change the tried keys are cleared, since results refused before may fit now.
    m_preloadTried.clear();
    NextPreload();
}

bool PictureLoader::IsPreloaded(const QString& path,
                                const modFreeImage::DecodeOptions& options) const {
    const std::optional<DecodeKey> key = KeyFor(path, options);
    return key && m_cache.Contains(*key);
}

void PictureLoader::SetLimits(const sandbox::DecoderLimits& limits) {
    m_shownLane->SetLimits(limits);
    m_preloadLane->SetLimits(PreloadLimits(limits));
}

void PictureLoader::NextPreload() {
    // A requested picture comes first; preloads wait until it has arrived.
    if (m_preloading || m_shown || m_cache.Budget() == 0) {
        return;
    }
    // Keys are taken in list order: the first one neither cached nor tried is started.
    for (size_t i = 0; i < m_preloadKeys.size(); ++i) {
        const DecodeKey& key = m_preloadKeys[i];
        if (m_cache.Contains(key) || Holds(m_preloadTried, key)) {
            continue;
        }
        const uint64_t ticket = ++m_nextTicket;
        m_preloading = InFlight{ticket, key, key.path};
        m_preloadLane->Start(ticket, FileName(key.path), m_preloadOptions[i]);
        return;
    }
}

} // namespace orv
