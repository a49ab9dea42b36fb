// orvconvert: loads pictures as the viewer's picture control does, applies its operations in
// the order given and saves the results, without a window or a display.

#include "common/AppLayout.h"
#include "common/Paths.h"
#include "common/VersionOption.h"
#include "convert/BatchRunner.h"
#include "convert/Options.h"
#include "picturebox/document/PictureSaver.h"

#include <QGuiApplication>
#include <cstdio>
#include <unistd.h>

namespace {

void Write(FILE* stream, const QString& text) {
    if (!text.isEmpty()) {
        // File names go out as the file system's bytes, whatever they are.
        const QByteArray bytes = orv::PathToLocalName(text);
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
        std::fflush(stream);
    }
}

// The toolkit's own notices (such as the offscreen platform's remarks about the runtime
// folder) are not results or errors of a conversion; only its critical messages are shown.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        Write(stderr, message + QLatin1Char('\n'));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (orv::AnswerVersionOption(argc, argv, "orvconvert")) {
        return 0;
    }
    // The picture code draws text (the load-error picture) and so needs a GUI application; the
    // offscreen platform gives it one without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietMessages);
    QGuiApplication app(argc, argv);
    // Ctrl+C or a SIGTERM in the middle of a save leaves no half-written temporary file.
    orv::PictureSaver::RemoveTemporaryOnSignals();

    // Taken from argv, which the toolkit has stripped of its own options by now, so that a name
    // that is not valid UTF-8 keeps its bytes.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << orv::LocalNameToPath(argv[i]);
    }
    const orv::convert::ParseResult parsed = orv::convert::ParseOptions(arguments);
    if (!parsed.options) {
        Write(stderr, QStringLiteral("orvconvert: %1\nTry 'orvconvert --help' for more "
                                     "information.\n")
                          .arg(parsed.error));
        return orv::convert::kExitUsage;
    }
    if (parsed.options->help) {
        Write(stdout, orv::convert::HelpText());
        return orv::convert::kExitOk;
    }
    orv::convert::RunnerIo io;
    io.out = [](const QString& text) { Write(stdout, text); };
    io.err = [](const QString& text) { Write(stderr, text); };
    io.terminal = isatty(STDERR_FILENO) != 0;
    orv::convert::BatchRunner runner(*parsed.options, orv::DataFolderOf(orv::AppFolder()),
                                     std::move(io));
    return runner.Run();
}
