#pragma once
// Loading pictures without waiting: a request returns at once, the picture is decoded on a
// worker thread by a decoder process of the loader's own, and the result is handed over on the
// thread that owns the loader (the window's). A newer request abandons the older one, whose
// result never arrives, so that a held Page Down skips pictures instead of queueing them.
//
// A request may ask for a first frame as well: a reduced decode (DecodeOptions::neededWidth and
// neededHeight) on a lane of its own, beside the full decode, so that a large JPEG can be shown
// long before its full decode is there. The first frame is handed over before the full picture
// (only when it is reduced and comes first); the full picture follows through the same delivery.
//
// After a picture is shown, its neighbours can be preloaded: they are decoded in the
// background by a second decoder process, which every request stops, and kept within a
// memory budget; a request for a preloaded picture is answered from memory without a decode.

#include "picturebox/document/DecodeLane.h"
#include "picturebox/document/PreloadCache.h"
#include "picturebox/format/PictureDecoder.h"

#include <QObject>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace orv {

class PictureLoader : public QObject {
    Q_OBJECT

public:
    // Receives a requested picture (or its failed decode) on the loader's thread.
    using Delivery = std::function<void(const QString& path, modFreeImage::DecodeResult result)>;

    // Starts the decoder process of the requested pictures at once; those of first frames and
    // preloads start with their first decode, so that they do not compete with the first
    // picture's decode and the window's start for the processor.
    explicit PictureLoader(QObject* parent = nullptr);
    ~PictureLoader() override;

    void SetDelivery(Delivery delivery) { m_delivery = std::move(delivery); }

    // Loads path with options and returns at once; the newer request abandons an older one that
    // has not arrived yet and the preload in flight (unless that is this very picture). A
    // picture that arrives before SetDelivery is kept until a Load of it takes it, so that a
    // program can send its first request before it builds its window.
    // With firstFrame, a reduced decode of the same file with those options is made beside the
    // full one, unless the picture is preloaded or decoded already; a first frame comes with
    // DecodeResult::scaleDenominator above 1, and the full picture after it.
    void Load(const QString& path, const modFreeImage::DecodeOptions& options,
              const std::optional<modFreeImage::DecodeOptions>& firstFrame = std::nullopt);
    // Abandons the request that has not arrived yet, if any, and its first frame.
    void Cancel();
    // When the request waiting for its full picture is for path: waits for that picture and
    // returns it instead of handing it over; nothing otherwise.
    std::optional<modFreeImage::DecodeResult> TakeRequested(const QString& path);
    // True while a request waits for its picture.
    bool Pending() const { return m_wanted.has_value(); }

    // With wait, Load returns only after it has handed the picture over, as a synchronous load
    // would (for hosts and tests that need that order).
    void SetWaitForDelivery(bool wait) { m_waitForDelivery = wait; }

    // A picture to preload and the options its Load will use.
    struct PreloadItem {
        QString path;
        modFreeImage::DecodeOptions options;
    };
    // Decodes the pictures (in this order) in the background for a later Load with the same
    // options. Preloads of other pictures are dropped.
    void Preload(const std::vector<PreloadItem>& pictures);
    // Drops every preload and stops the one in flight.
    void DropPreloads();
    // The memory the preloaded pictures may take; a change drops them.
    uint64_t PreloadBudget() const { return m_cache.Budget(); }
    void SetPreloadBudget(uint64_t bytes);
    bool IsPreloaded(const QString& path, const modFreeImage::DecodeOptions& options) const;

    // Limits of its decoder processes for the decodes from now on.
    void SetLimits(const sandbox::DecoderLimits& limits);

    // Decodes sent to a decoder process for Load (not preloads, not first frames) so far; tests
    // count with it.
    int RequestDecodes() const { return m_requestDecodes; }
    // First-frame decodes sent so far.
    int FirstFrameDecodes() const { return m_firstFrameDecodes; }

signals:
    // After a requested picture was handed over.
    void Delivered(const QString& path);
    // After a preloaded picture, or one that arrived before SetDelivery, was kept.
    void Preloaded(const QString& path);

private:
    struct InFlight {
        uint64_t ticket = 0;
        std::optional<DecodeKey> key;
        QString path;
    };
    // On the loader's thread: a decode arrived from a lane; its ticket tells which request it
    // answers.
    void Arrived(uint64_t ticket, modFreeImage::DecodeResult result);
    void FirstFrameArrived(uint64_t ticket, modFreeImage::DecodeResult result);
    // Hands a first frame over from the event loop, if its request still waits then.
    void DeliverFirstFrame(const QString& path, modFreeImage::DecodeResult result);
    // Blocks until the lane's result for ticket is there and takes it.
    modFreeImage::DecodeResult AwaitResult(uint64_t ticket);
    void DropFirstFrame();
    void Deliver(const QString& path, modFreeImage::DecodeResult result);
    // Starts the next preload that is neither kept nor in flight.
    void NextPreload();
    // Posts a lane's result to the loader's thread, or hands it to the waiting Load.
    void Post(uint64_t ticket, modFreeImage::DecodeResult result);

    Delivery m_delivery;
    PreloadCache m_cache;
    uint64_t m_nextTicket = 0;
    // The ticket whose result the request waits for.
    std::optional<uint64_t> m_wanted;
    QString m_wantedPath;
    std::optional<InFlight> m_shown;
    std::optional<InFlight> m_preloading;
    std::optional<InFlight> m_firstFrame;
    // A first frame that arrived while nobody took deliveries, for the request in m_shown.
    std::optional<modFreeImage::DecodeResult> m_unclaimedFirstFrame;
    std::vector<DecodeKey> m_preloadKeys;
    // A requested picture that arrived while nobody took deliveries.
    std::optional<std::pair<DecodeKey, modFreeImage::DecodeResult>> m_unclaimed;
    std::vector<modFreeImage::DecodeOptions> m_preloadOptions; // beside m_preloadKeys
    // Preloads decoded since the last Preload call, kept or not (too large for the budget,
    // failed), so that none is decoded twice.
    std::vector<DecodeKey> m_preloadTried;
    bool m_waitForDelivery = false;
    // A first frame was decoded: the lanes of first frames and requested pictures both have
    // their processes, and either may take either.
    bool m_firstFrameLaneUsed = false;
    int m_requestDecodes = 0;
    int m_firstFrameDecodes = 0;
    // Under m_handoffMutex: the results posted to the loader's thread and not taken yet, and
    // the hand-over to a caller that waits: the ticket it waits for (0: none) and its result.
    std::mutex m_handoffMutex;
    std::map<uint64_t, modFreeImage::DecodeResult> m_posted;
    uint64_t m_waitTicket = 0;
    std::condition_variable m_handoffReady;
    std::optional<modFreeImage::DecodeResult> m_handedOff;
    // Last, so that the lanes' threads end before anything they post to goes.
    std::unique_ptr<DecodeLane> m_shownLane;
    std::unique_ptr<DecodeLane> m_firstFrameLane;
    std::unique_ptr<DecodeLane> m_preloadLane;
};

} // namespace orv
