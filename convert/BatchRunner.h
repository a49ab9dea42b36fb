#pragma once
// The batch driver of orvconvert: for every input it loads the picture as the control does,
// runs the operations through the control's editor, and saves through the control's saver.
// Results go to the out sink, errors and progress to the err sink; the runner never touches
// the process's streams itself, so it can run inside a test.

#include "convert/Options.h"

#include <QString>
#include <functional>

namespace orv::sandbox {
class DecoderProcess;
}

namespace orv::convert {

struct RunnerIo {
    std::function<void(const QString&)> out; // complete lines, newline included
    std::function<void(const QString&)> err; // raw text: lines, or "\r" progress updates
    // A terminal shows progress: a bar for a batch, the engine's progress for one picture.
    bool terminal = false;
};

class BatchRunner {
public:
    // appFolder holds PAL/216ie.pal for --websafe; it ends with "/".
    BatchRunner(Options options, QString appFolder, RunnerIo io);

    // Processes every input and answers the exit status (see HelpText).
    int Run();

    // Where -d puts input: FOLDER/name, with the --format extension when one is given.
    static QString OutputPathFor(const Options& options, const QString& input);

private:
    struct Outcome;

    int RunInfo();
    // decoder: the decoder process of the worker; null for the shared one. editorThreads is
    // also the threads of the encoding.
    Outcome ProcessFile(const QString& input, const QString& output, int32_t editorThreads,
                        bool showEngineProgress, sandbox::DecoderProcess* decoder) const;
    // True, with the error in outcome, when output exists and may not be replaced.
    bool RefuseExisting(const QString& output, Outcome& outcome) const;
    void ShowBar(int done, int total, const QString& current);
    void ClearStatus();

    Options m_options;
    QString m_appFolder;
    RunnerIo m_io;
    bool m_statusShown = false;
};

} // namespace orv::convert
