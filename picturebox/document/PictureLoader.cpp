/*
 * Three lanes decode: requested pictures, first frames and preloads. Every result goes through
 * Post, which either hands it to a blocked AwaitResult or stores it in m_posted and queues Arrived
 * on the loader's thread. Each decode gets a ticket from one counter. Arrived routes a result by
 * comparing its ticket with the m_firstFrame, m_preloading and m_shown slots, and with m_wanted.
 * Load tries an unclaimed result or the cache first, then a decode already running, and only then
 * starts a new one. NextPreload starts one preload at a time, and only while no requested decode
 * is in flight.
 */
#include "picturebox/document/PictureLoader.h"

#include "common/Paths.h"

#include <algorithm>
#include <utility>

namespace orv {

namespace {

// Preloads run below the requested picture and the window's own work.
constexpr int kPreloadNiceness = 10;

// Only niceness changes; every other limit stays as the caller set it.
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

// Every lane's callback only forwards to Post, which does its shared work under m_handoffMutex.
PictureLoader::PictureLoader(QObject* parent)
    : QObject(parent), m_shownLane(std::make_unique<DecodeLane>(
                           [this](uint64_t ticket, modFreeImage::DecodeResult result) {
                               Post(ticket, std::move(result));
                           },
                           DecodeLane::ProcessStart::AtOnce)),
      m_firstFrameLane(std::make_unique<DecodeLane>(
          [this](uint64_t ticket, modFreeImage::DecodeResult result) {
              Post(ticket, std::move(result));
          },
          DecodeLane::ProcessStart::WhenNeeded)),
      m_preloadLane(std::make_unique<DecodeLane>(
          [this](uint64_t ticket, modFreeImage::DecodeResult result) {
              Post(ticket, std::move(result));
          },
          DecodeLane::ProcessStart::WhenNeeded)) {
    m_cache.SetBudget(DefaultPreloadBudget());
}

PictureLoader::~PictureLoader() {
    // The lanes' threads end first; what they posted is dropped with this object.
    m_shownLane.reset();
    m_firstFrameLane.reset();
    m_preloadLane.reset();
}

void PictureLoader::Post(uint64_t ticket, modFreeImage::DecodeResult result) {
    {
        const std::lock_guard lock(m_handoffMutex);
        // Tickets start at 1, so a m_waitTicket of 0 never matches a result.
        if (m_waitTicket == ticket) {
            m_handedOff = std::move(result);
            m_handoffReady.notify_all();
            return;
        }
        // Kept here rather than in the posted call, so that a caller that comes to wait for it
        // before the event loop runs finds it.
        m_posted.emplace(ticket, std::move(result));
    }
    // The queued call looks the ticket up again, because AwaitResult may take it from m_posted
    // before the event loop runs.
    QMetaObject::invokeMethod(
        this,
        [this, ticket] {
            std::optional<modFreeImage::DecodeResult> result;
            {
                const std::lock_guard lock(m_handoffMutex);
                const auto found = m_posted.find(ticket);
                if (found == m_posted.end()) {
                    return; // taken by a caller that waited for it
                }
                result = std::move(found->second);
                m_posted.erase(found);
            }
            // The mutex is released first, so that what Arrived calls may take it again.
            Arrived(ticket, std::move(*result));
        },
        Qt::QueuedConnection);
}

// A result posted before this call is taken from m_posted, and its queued call then finds nothing.
// Otherwise one waiter registers its ticket and sleeps until Post fills m_handedOff. m_waitTicket
// and m_handedOff hold a single hand-over, so only one caller can wait at a time.
modFreeImage::DecodeResult PictureLoader::AwaitResult(uint64_t ticket) {
    std::unique_lock lock(m_handoffMutex);
    modFreeImage::DecodeResult result;
    if (const auto found = m_posted.find(ticket); found != m_posted.end()) {
        result = std::move(found->second);
        m_posted.erase(found);
        return result;
    }
    m_waitTicket = ticket;
    m_handoffReady.wait(lock, [this] { return m_handedOff.has_value(); });
    result = std::move(*m_handedOff);
    m_handedOff.reset();
    m_waitTicket = 0;
    return result;
}

void PictureLoader::Load(const QString& path, const modFreeImage::DecodeOptions& options,
                         const std::optional<modFreeImage::DecodeOptions>& firstFrame) {
    // Without a key, the request is always decoded anew: nothing is reused from an unclaimed
    // result, the cache or a decode in flight.
    const std::optional<DecodeKey> key = KeyFor(path, options);
    const bool samePath = m_wantedPath == path;
    m_wantedPath = path;
    std::optional<modFreeImage::DecodeResult> firstFrameKept;
    // A first frame left over from another path is dropped on the next line.
    if (samePath) {
        firstFrameKept = std::move(m_unclaimedFirstFrame);
    }
    m_unclaimedFirstFrame.reset();
    std::optional<modFreeImage::DecodeResult> unclaimed;
    // Only one unclaimed picture is held, and it goes on every Load, whether it matches or not.
    if (m_unclaimed && key && m_unclaimed->first == *key) {
        unclaimed = std::move(m_unclaimed->second);
    }
    m_unclaimed.reset();
    if (key) {
        std::optional<modFreeImage::DecodeResult> kept =
            unclaimed ? std::move(unclaimed) : m_cache.Take(*key);
        if (kept) {
            // Only the shown request and its first frame stop here; the preload in flight goes on.
            Cancel();
            if (m_waitForDelivery) {
                Deliver(path, std::move(*kept));
                return;
            }
            // Handed over from the event loop all the same, as a decode's result would be.
            const uint64_t ticket = ++m_nextTicket;
            // A later Load or Cancel changes m_wanted, so the queued call then delivers nothing.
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
            // The request adopts the running decode's ticket, so no new decode is counted.
            m_wanted = m_shown->ticket;
            if (firstFrameKept) {
                // The first frame that came before anyone took it is shown first.
                auto shared =
                    std::make_shared<modFreeImage::DecodeResult>(std::move(*firstFrameKept));
                QMetaObject::invokeMethod(
                    this, [this, path, shared] { DeliverFirstFrame(path, std::move(*shared)); },
                    Qt::QueuedConnection);
            }
            return;
        }
        // The preload in flight becomes the request. Arrived then sees that m_wanted equals the
        // preload's ticket and delivers it. No first frame is started for it.
        if (!m_waitForDelivery && m_preloading && m_preloading->key == key) {
            m_shownLane->Cancel();
            DropFirstFrame();
            m_shown.reset();
            m_wanted = m_preloading->ticket;
            return;
        }
    }
    // This path is also reached by keyless requests and in waiting mode, where decodes in flight
    // are never reused.
    m_preloadLane->Cancel();
    m_preloading.reset();
    DropFirstFrame();
    // This is read before m_shown is overwritten. The swap below happens only when no older
    // request's decode is running.
    const bool shownLaneIdle = !m_shown;
    const uint64_t ticket = ++m_nextTicket;
    m_shown = InFlight{ticket, key, path};
    m_wanted = ticket;
    ++m_requestDecodes;
    if (!m_waitForDelivery) {
        if (firstFrame) {
            if (!m_firstFrameLaneUsed && shownLaneIdle) {
                // The first frame is what the window waits for first: it goes to the process
                // that has been starting since the loader was made, and the full decode to the
                // one that starts now.
                std::swap(m_shownLane, m_firstFrameLane);
            }
            // The swap can happen only once; after it, both lanes have live processes.
            m_firstFrameLaneUsed = true;
            const uint64_t firstTicket = ++m_nextTicket;
            // A first frame has no key, so it never matches the cache or the reuse checks; it is
            // found by ticket alone. For example, a request might get ticket 5 and its first frame
            // ticket 6.
            m_firstFrame = InFlight{firstTicket, std::nullopt, path};
            ++m_firstFrameDecodes;
            m_firstFrameLane->Start(firstTicket, FileName(path), *firstFrame);
        }
        m_shownLane->Start(ticket, FileName(path), options);
        return;
    }
    {
        // Set before the decode starts, so that its result comes straight back here.
        const std::lock_guard lock(m_handoffMutex);
        m_waitTicket = ticket;
    }
    m_shownLane->Start(ticket, FileName(path), options);
    // Arrived runs inline here, so the picture is delivered before Load returns. This path never
    // asks for a first frame.
    Arrived(ticket, AwaitResult(ticket));
}

void PictureLoader::Cancel() {
    // Without m_shown, a result still on its way fails the slot check in Arrived. NextPreload is
    // not called here.
    m_wanted.reset();
    m_shownLane->Cancel();
    m_shown.reset();
    DropFirstFrame();
}

// The lane is cancelled only when a first frame is in flight; a stored one is cleared either way.
void PictureLoader::DropFirstFrame() {
    if (m_firstFrame) {
        m_firstFrameLane->Cancel();
        m_firstFrame.reset();
    }
    m_unclaimedFirstFrame.reset();
}

std::optional<modFreeImage::DecodeResult> PictureLoader::TakeRequested(const QString& path) {
    // The request must be waiting on m_shown's own decode. An adopted preload or a cache hit
    // queued for delivery returns nothing.
    if (!m_wanted || !m_shown || m_shown->ticket != *m_wanted || m_wantedPath != path) {
        return std::nullopt;
    }
    const uint64_t ticket = *m_wanted;
    // The first-frame lane stops before the call blocks on the full decode.
    DropFirstFrame();
    modFreeImage::DecodeResult result = AwaitResult(ticket);
    m_shown.reset();
    m_wanted.reset();
    // With m_shown cleared, preloads can start again.
    NextPreload();
    return result;
}

void PictureLoader::FirstFrameArrived(uint64_t ticket, modFreeImage::DecodeResult result) {
    if (!m_firstFrame || m_firstFrame->ticket != ticket) {
        return;
    }
    // This is cleared before Arrived below, so that Arrived takes its normal path and does not
    // come back here.
    m_firstFrame.reset();
    // The first frame is dropped when the request has moved on or adopted a preload.
    if (!result.Ok() || !m_shown || m_wanted != m_shown->ticket) {
        return; // the full decode tells what went wrong
    }
    if (result.scaleDenominator <= 1) {
        // Decoded at full size (a picture the view needs whole): it is the requested picture.
        m_shownLane->Cancel();
        // The result is passed on with m_shown's ticket, so Arrived delivers it, or keeps it
        // unclaimed, like the full decode.
        Arrived(m_shown->ticket, std::move(result));
        return;
    }
    if (!m_delivery) {
        // A later Load of the same path finds it and hands it over through DeliverFirstFrame.
        m_unclaimedFirstFrame = std::move(result);
        return;
    }
    Deliver(m_wantedPath, std::move(result));
}

void PictureLoader::DeliverFirstFrame(const QString& path, modFreeImage::DecodeResult result) {
    // A Load of another path queued after this call makes it do nothing.
    if (m_shown && m_wanted == m_shown->ticket && m_wantedPath == path) {
        Deliver(path, std::move(result));
    }
}

void PictureLoader::Arrived(uint64_t ticket, modFreeImage::DecodeResult result) {
    if (m_firstFrame && m_firstFrame->ticket == ticket) {
        FirstFrameArrived(ticket, std::move(result));
        return;
    }
    const bool preload = m_preloading && m_preloading->ticket == ticket;
    // Any ticket that is not the preload's is checked against m_shown.
    std::optional<InFlight>& slot = preload ? m_preloading : m_shown;
    if (!slot || slot->ticket != ticket) {
        return; // abandoned after it was posted
    }
    const InFlight done = *slot;
    slot.reset();
    // A preload that nobody asked for leaves the request's first frame alone.
    if (!preload || m_wanted == ticket) {
        // The full picture is there: its first frame is of no use any more.
        DropFirstFrame();
    }
    // The key is recorded whether the cache takes the picture or not, so that a failed or
    // oversized preload is not decoded again.
    if (done.key && preload) {
        m_preloadTried.push_back(*done.key);
    }
    // With no delivery set, the request's result is kept only when it has a key; a keyless result
    // is dropped.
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
    // Every arrival handled here moves on to the next preload; abandoned ones returned above
    // without doing so.
    NextPreload();
}

void PictureLoader::Deliver(const QString& path, modFreeImage::DecodeResult result) {
    // Delivered is emitted even when no delivery function is set.
    if (m_delivery) {
        m_delivery(path, std::move(result));
    }
    emit Delivered(path);
}

void PictureLoader::Preload(const std::vector<PreloadItem>& pictures) {
    m_preloadKeys.clear();
    m_preloadOptions.clear();
    // Pictures that KeyFor cannot key are left out, and the keys and options stay index for index.
    for (const PreloadItem& picture : pictures) {
        if (std::optional<DecodeKey> key = KeyFor(picture.path, picture.options)) {
            m_preloadKeys.push_back(*key);
            m_preloadOptions.push_back(picture.options);
        }
    }
    // Clearing the tried list lets pictures that failed or did not fit be tried again.
    m_preloadTried.clear();
    m_cache.KeepOnly(m_preloadKeys);
    // The preload in flight survives when the request has adopted it or when it is still listed.
    if (m_preloading && m_wanted != m_preloading->ticket &&
        (!m_preloading->key || !Holds(m_preloadKeys, *m_preloading->key))) {
        m_preloadLane->Cancel();
        m_preloading.reset();
    }
    NextPreload();
}

// Nothing stays listed, so no next preload is started.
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
    // When the budget is the same, nothing changes and the tried list is kept.
    if (bytes == m_cache.Budget()) {
        return;
    }
    m_cache.SetBudget(bytes);
    // Pictures refused under the old budget may fit the new one.
    m_preloadTried.clear();
    NextPreload();
}

bool PictureLoader::IsPreloaded(const QString& path,
                                const modFreeImage::DecodeOptions& options) const {
    const std::optional<DecodeKey> key = KeyFor(path, options);
    // Only the cache counts, not an unclaimed result or a preload in flight.
    return key && m_cache.Contains(*key);
}

void PictureLoader::SetLimits(const sandbox::DecoderLimits& limits) {
    m_shownLane->SetLimits(limits);
    m_firstFrameLane->SetLimits(limits);
    // Preloads get the same limits with niceness 10.
    m_preloadLane->SetLimits(PreloadLimits(limits));
}

void PictureLoader::NextPreload() {
    // A requested picture comes first; preloads wait until it has arrived.
    if (m_preloading || m_shown || m_cache.Budget() == 0) {
        return;
    }
    // The first listed key that is neither cached nor tried is started. For keys A, B, C with A
    // cached and B tried, C starts.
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
