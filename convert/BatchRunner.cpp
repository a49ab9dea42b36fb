/*
 * Drives orvconvert. Run opens a modFreeImage session and then takes one of three paths: it lists
 * facts about each picture (RunInfo), converts a single input to the -o path, or spreads the
 * inputs over worker threads that each own a DecoderProcess. ProcessFile is the pipeline for one
 * picture: refuse an existing output, load (scaled down for the first step under --fast), apply
 * each Step through one PictureEditor, check the output again, then save. It collects everything
 * into an Outcome instead of writing to the sinks. Workers print each Outcome under one mutex.
 * ShowBar and ClearStatus share m_statusShown, so the progress line is erased before real output
 * is written.
 */
#include "convert/BatchRunner.h"

#include "common/Files.h"
#include "common/Format.h"
#include "common/core/OrvError.h"
#include "convert/ScaledLoad.h"
#include "convert/Steps.h"
#include "picturebox/document/PictureEditor.h"
#include "picturebox/document/PictureLoad.h"
#include "picturebox/document/PictureSaver.h"
#include "picturebox/format/FormatRegistry.h"
#include "picturebox/format/modFreeImage.h"
#include "picturebox/sandbox/DecoderProcess.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orv::convert {

namespace {

// The number of characters between the bar's brackets.
constexpr int kBarWidth = 30;

// The code printed is the engine's error number, not the process exit status.
QString ErrorLine(const QString& path, const QString& description, int32_t code) {
    return QStringLiteral("orvconvert: %1: %2 (error %3)\n").arg(path, description).arg(code);
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Durations are printed in milliseconds with one decimal.
QString TimeLine(const QString& path, const QString& step, double ms) {
    return QStringLiteral("%1: %2 %3 ms\n").arg(path, step, QString::number(ms, 'f', 1));
}

// The format key of the registry for what was loaded: the record whose extension maps to the
// FreeImage format decoded with, or, for the system loader, the record of the file's extension.
QString FormatKey(const FormatRegistry& registry, const QString& path, int32_t usedFormat) {
    // When a FreeImage format was used, the loop scans only the FreeImage records for one whose
    // first extension maps to that format, and answers "-" when none does.
    if (usedFormat >= 0) {
        for (int32_t i = 0; i < registry.FreeImageFormatCount(); ++i) {
            const FormatRecord& record = registry.Record(i);
            if (!record.Extensions.isEmpty() &&
                registry.GetFIFFormatFromExtension(record.Extensions.first()) == usedFormat) {
                return record.Format;
            }
        }
        return QStringLiteral("-");
    }
    // The system loader (usedFormat -1) falls back to the record for the file's suffix.
    const int32_t index = registry.FreeImageGetFormatIndex(QFileInfo(path).suffix());
    return index >= 0 ? registry.Record(index).Format : QStringLiteral("-");
}

} // namespace

// Holds what one picture produced: its exit status and the text for each sink. The caller prints
// these together, so one file's lines never interleave with another's.
struct BatchRunner::Outcome {
    int code = kExitOk;
    QString out;
    QString err;
};

bool BatchRunner::RefuseExisting(const QString& output, Outcome& outcome) const {
    // With --overwrite nothing is refused. Otherwise a file or a folder at the path both count as
    // existing.
    if (m_options.overwrite || !(FileExistsCheck(output) || FolderExistsCheck(output))) {
        return false;
    }
    // A refusal is reported with the save-failure status.
    outcome.code = kExitSave;
    outcome.err = ErrorLine(output, QStringLiteral("the output exists; --overwrite replaces it"),
                            kErrSaveFailed);
    return true;
}

BatchRunner::BatchRunner(Options options, QString appFolder, RunnerIo io)
    : m_options(std::move(options)), m_appFolder(std::move(appFolder)), m_io(std::move(io)) {}

// Examples: input "a/b/photo.jpeg" with format "png" and folder "out" gives "out/photo.png".
// ".hidden" with format "png" gives "out/.hidden.png". With no format, the file name is kept
// unchanged.
QString BatchRunner::OutputPathFor(const Options& options, const QString& input) {
    const QFileInfo info(input);
    QString name = info.fileName();
    if (!options.format.isEmpty()) {
        // A leading dot starts a hidden name, not an extension.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        name = (dot > 0 ? name.left(dot) : name) + QLatin1Char('.') + options.format;
    }
    QString folder = options.folder;
    // A folder given with or without a trailing slash gives exactly one separator.
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder + name;
}

int BatchRunner::Run() {
    // The session is opened before the --info branch, so it spans every mode.
    const modFreeImage::Session session;
    if (m_options.info) {
        return RunInfo();
    }
    const int total = static_cast<int>(m_options.inputs.size());
    // hardware_concurrency may answer 0 when the count is unknown, so at least one thread is used.
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const int threads = m_options.threads > 0 ? m_options.threads : cores;
    // A single -o conversion runs on this thread with the shared decoder (null). It shows the
    // engine's progress when on a terminal, and clears the status before printing its outcome.
    if (!m_options.output.isEmpty()) {
        const Outcome outcome = ProcessFile(m_options.inputs.first(), m_options.output, threads,
                                            m_io.terminal, nullptr);
        ClearStatus();
        m_io.out(outcome.out);
        m_io.err(outcome.err);
        return outcome.code;
    }

    // The output folder is made before any worker saves into it.
    MakeFolders(m_options.folder);
    // Pictures run in parallel, each worker with a decoder process of its own (with the shared
    // decoder's limits), so that N pictures are decoded at once; a single picture gets the
    // threads for its filter passes and its encoding instead.
    const int workers = std::min(threads, total);
    // Examples: 8 threads and 3 inputs give 3 workers, each using one editor thread. 8 threads and
    // 1 input give 1 worker using all 8 threads for its passes and encoding.
    const int32_t editorThreads = total == 1 ? threads : 1;
    std::vector<std::unique_ptr<sandbox::DecoderProcess>> decoders;
    // There is one decoder per worker, and the worker at index i always uses decoders[i]. Index 0
    // belongs to the calling thread.
    for (int i = 0; i < workers; ++i) {
        decoders.push_back(std::make_unique<sandbox::DecoderProcess>(
            std::string(), sandbox::SharedDecoder().Limits()));
    }
    // Outcomes are stored by input index, so the summary does not depend on the order in which
    // files finish.
    std::vector<Outcome> outcomes(static_cast<size_t>(total));
    std::atomic<int> next{0};
    std::mutex report;
    int done = 0;
    const auto work = [&](sandbox::DecoderProcess* decoder) {
        // Each worker claims an index with an atomic post-increment, so every input is handled by
        // exactly one worker. A worker stops at its first claim past the end.
        for (int i = next++; i < total; i = next++) {
            // at() and not [], which would detach a shared list on each worker at once.
            const QString& input = m_options.inputs.at(i);
            {
                const std::lock_guard lock(report);
                // The bar is drawn under the lock, so only one thread writes to the err sink at a
                // time.
                ShowBar(done, total, input);
            }
            // Processing happens outside the lock, which lets pictures run in parallel.
            Outcome outcome =
                ProcessFile(input, OutputPathFor(m_options, input), editorThreads, false, decoder);
            // Counting, printing and storing all happen under the same lock. This keeps each
            // file's output in one piece and keeps done in step with the bar.
            const std::lock_guard lock(report);
            ++done;
            ClearStatus();
            m_io.out(outcome.out);
            m_io.err(outcome.err);
            ShowBar(done, total, input);
            outcomes[static_cast<size_t>(i)] = std::move(outcome);
        }
    };
    std::vector<std::thread> pool;
    // Only workers - 1 threads are started, because the calling thread runs as the first worker
    // below.
    for (int i = 1; i < workers; ++i) {
        pool.emplace_back(work, decoders[static_cast<size_t>(i)].get());
    }
    work(decoders.front().get());
    for (std::thread& thread : pool) {
        thread.join();
    }
    // The bar is erased before the failure summary is printed.
    ClearStatus();

    int failed = 0;
    int code = kExitOk;
    for (const Outcome& outcome : outcomes) {
        if (outcome.code != kExitOk) {
            ++failed;
            // The result is the lowest non-zero status among the failures. For example, outcomes
            // 3, 1 and 4 give 3, then min(3, 1) = 1, then min(1, 4) = 1.
            code = code == kExitOk ? outcome.code : std::min(code, outcome.code);
        }
    }
    if (failed > 0) {
        m_io.err(QStringLiteral("orvconvert: %1 of %2 files failed\n").arg(failed).arg(total));
    }
    return code;
}

int BatchRunner::RunInfo() {
    const FormatRegistry registry;
    int code = kExitOk;
    // Each input is loaded in full, as the control loads it. A failed load is reported and sets
    // the load status, but listing continues with the next input.
    for (const QString& input : m_options.inputs) {
        PictureDocument document;
        int32_t usedFormat = -1;
        if (!LoadLikeControl(document, input, usedFormat)) {
            m_io.err(ErrorLine(input, document.LastErrorDescription(), document.LastErrorCode()));
            code = kExitLoad;
            continue;
        }
        const Picture& picture = document.Source();
        const int32_t frames = document.FrameCount();
        // One tab-separated line per input: path, format key, width x height, file size and frame
        // count.
        m_io.out(QStringLiteral("%1\t%2\t%3 x %4\t%5\t%6\n")
                     .arg(input, FormatKey(registry, input, usedFormat))
                     .arg(picture.width())
                     .arg(picture.height())
                     .arg(FormatByteSize(static_cast<double>(FileSizeOf(input))))
                     .arg(frames == 1 ? QStringLiteral("1 frame")
                                      : QStringLiteral("%1 frames").arg(frames)));
    }
    return code;
}

BatchRunner::Outcome BatchRunner::ProcessFile(const QString& input, const QString& output,
                                              int32_t editorThreads, bool showEngineProgress,
                                              sandbox::DecoderProcess* decoder) const {
    Outcome outcome;
    // Checked before the load to spare the work, and again before the save, since another
    // input of the batch may have produced the same output meanwhile.
    if (RefuseExisting(output, outcome)) {
        return outcome;
    }

    PictureDocument document;
    // Null selects the shared decoder.
    document.SetDecoder(decoder);
    auto start = std::chrono::steady_clock::now();
    int32_t usedFormat = -1;
    std::optional<Step> scaledFirst;
    // With --fast and at least one operation, LoadForFirstStep may decode a smaller picture and
    // put into scaledFirst the step to run in place of the first one. Otherwise the picture is
    // loaded in full.
    const bool loaded =
        m_options.fast && !m_options.steps.empty()
            ? LoadForFirstStep(document, input, m_options.steps.front(),
                               decoder != nullptr ? *decoder : sandbox::SharedDecoder(), usedFormat,
                               scaledFirst)
            : LoadLikeControl(document, input, usedFormat);
    if (!loaded) {
        outcome.code = kExitLoad;
        outcome.err = ErrorLine(input, document.LastErrorDescription(), document.LastErrorCode());
        return outcome;
    }
    if (m_options.time) {
        outcome.out += TimeLine(input, QStringLiteral("load"), MillisecondsSince(start));
    }

    PictureEditor editor(document);
    editor.SetThreads(editorThreads);
    if (showEngineProgress) {
        // One status line per pass, rewritten only when the whole percentage changes.
        auto max = std::make_shared<int32_t>(0);
        auto shown = std::make_shared<int32_t>(-1);
        EditorProgress progress;
        progress.ProcessInit = [max, shown](int32_t Max, const QString&) {
            *max = Max;
            *shown = -1;
        };
        progress.Process = [this, max, shown](int32_t Value, const QString& Description) {
            // Example: Value 37 of Max 200 gives 3700 / 200 = 18 percent. A Max of 0 shows 0
            // instead of dividing by zero.
            const int32_t percent = *max > 0 ? std::clamp(Value * 100 / *max, 0, 100) : 0;
            if (percent != *shown) {
                *shown = percent;
                m_io.err(QStringLiteral("\r\033[K%1 %2%").arg(Description).arg(percent));
            }
        };
        // The status line is erased when a pass ends.
        progress.ProcessComplete = [this](const QString&) { m_io.err(QStringLiteral("\r\033[K")); };
        editor.SetProgress(std::move(progress));
    }
    // This path is used by the websafe step; m_appFolder already ends with "/".
    const QString webSafe = m_appFolder + QStringLiteral("PAL/216ie.pal");
    for (size_t i = 0; i < m_options.steps.size(); ++i) {
        // The scaled replacement stands in for the first step only.
        const Step& step = i == 0 && scaledFirst ? *scaledFirst : m_options.steps[i];
        start = std::chrono::steady_clock::now();
        try {
            ApplyStep(editor, document, step, webSafe);
        } catch (const OrvError& error) {
            outcome.code = kExitFailed;
            outcome.err += ErrorLine(input,
                                     QStringLiteral("--") + step.name + QStringLiteral(": ") +
                                         QString::fromStdString(error.Description()),
                                     error.Number());
            return outcome;
        } catch (const std::exception& error) {
            outcome.code = kExitFailed;
            outcome.err += ErrorLine(input,
                                     QStringLiteral("--") + step.name + QStringLiteral(": ") +
                                         QString::fromLocal8Bit(error.what()),
                                     modFreeImage::kErrUnknown);
            return outcome;
        }
        if (m_options.time) {
            outcome.out += TimeLine(input, step.name, MillisecondsSince(start));
        }
    }

    start = std::chrono::steady_clock::now();
    const FormatRegistry registry;
    // The quality option is passed only to formats that accept a save quality; all others get 0.
    const int32_t index = registry.FreeImageGetFormatIndex(QFileInfo(output).suffix());
    const int32_t quality =
        index >= 0 && registry.FreeImageCanSetQualitySave(index) ? m_options.quality : 0;
    if (RefuseExisting(output, outcome)) {
        return outcome;
    }
    PictureSaver saver;
    saver.SetThreads(editorThreads);
    const SaveResult saved =
        saver.Save(document.Source(), output, quality, -1, &document.Metadata());
    if (!saved.ok) {
        outcome.code = kExitSave;
        outcome.err +=
            ErrorLine(output, QString::fromStdString(saved.error.description), saved.error.code);
        return outcome;
    }
    if (m_options.time) {
        outcome.out += TimeLine(input, QStringLiteral("save"), MillisecondsSince(start));
    }
    return outcome;
}

void BatchRunner::ShowBar(int done, int total, const QString& current) {
    // No bar is shown when not on a terminal, or when there is only one input.
    if (!m_io.terminal || total < 2) {
        return;
    }
    // Example: 7 of 20 done fills 7 * 30 / 20 = 10 characters with "#" and the other 20 with "-".
    const int filled = total > 0 ? done * kBarWidth / total : 0;
    m_io.err(
        QStringLiteral("\r\033[K[%1%2] %3/%4 %5")
            .arg(QString(filled, QLatin1Char('#')), QString(kBarWidth - filled, QLatin1Char('-')))
            .arg(done)
            .arg(total)
            .arg(QFileInfo(current).fileName()));
    // This flag lets ClearStatus erase the line only after something was actually drawn.
    m_statusShown = true;
}

void BatchRunner::ClearStatus() {
    if (m_statusShown) {
        // "\r" returns to the start of the line and ESC [K erases to its end.
        m_io.err(QStringLiteral("\r\033[K"));
        m_statusShown = false;
    }
}

} // namespace orv::convert
