// The tree that `cmake --install` writes, moved away from where it was installed: its layout,
// its desktop files, and its programs finding their icons, palette, plug-ins and decoder.

#include "common/AppLayout.h"
#include "common/testing/ScriptedDialogService.h"
#include "picturebox/format/FormatRegistry.h"
#include "viewer/MenuTree.h"
#include "viewer/desktop/DesktopEntry.h"
#include "viewer/dialogs/FileAssociations.h"
#include "viewer/dialogs/frmAbout.h"
#include "viewer/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv::viewer {
namespace {

// The install prefix is a build-time macro. The trailing slash lets every other path be formed by
// plain concatenation.
const QString kPrefix = QStringLiteral(ORV_INSTALLED_PREFIX) + u'/';
const QString kBin = kPrefix + QStringLiteral("bin/");
// Private libraries, the decoder and plug-ins live in a program-specific folder under the
// configured library directory.
const QString kPrivate = kPrefix + QStringLiteral(ORV_INSTALL_LIBDIR "/orvview/");
const QString kData = kPrefix + QStringLiteral("share/orvview/");
const QString kVersion = QStringLiteral(ORV_EXPECTED_VERSION);

struct ProgramRun {
    // Stays -1 unless the process ends normally within the time limit, so a hang, crash or failed
    // start can never pass as exit code 0.
    int status = -1;
    QString out;
    QString err;
};

// Runs an installed program without a display, as from a terminal of a machine without one.
ProgramRun RunProgram(const QString& program, const QStringList& arguments) {
    // Starts from the caller's environment and removes only the variables that would point Qt at a
    // display or a platform plugin.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    // Waits up to 120000 ms, two minutes.
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit) {
        run.status = process.exitCode();
    }
    // Output is collected even when the status stays -1, so failure messages can show what the
    // program printed.
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // An unreadable or missing file yields an empty array, which makes the later comparisons fail
    // instead of throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value of a key of the desktop entry's main group.
QString EntryValue(const QByteArray& entry, const QByteArray& key) {
    for (const QByteArray& line : entry.split('\n')) {
        // Stops at the first group header other than the main one, so same-named keys in later
        // groups are never returned.
        if (line.startsWith('[') && !line.startsWith("[Desktop Entry]")) {
            break;
        }
        // Matching `key=` rather than `key` keeps "Icon" from matching a line such as "IconX=…".
        if (line.startsWith(key + '=')) {
            return QString::fromUtf8(line.mid(key.size() + 1));
        }
    }
    // A missing key gives an empty string.
    return {};
}

TEST(InstalledTree, HasTheLayout) {
    QStringList expected = {
        QStringLiteral("bin/orvview"),
        QStringLiteral("bin/orvconvert"),
        QStringLiteral("bin/orvprintpicture"),
        QStringLiteral("share/orvview/PAL/216ie.pal"),
        QStringLiteral("share/orvview/samples/sample.jpg"),
        QStringLiteral("share/orvview/icons/open.ico"),
        QStringLiteral("share/orvview/icons/print.ico"),
        QStringLiteral("share/orvview/icons/filetypes/0.ico"),
        QStringLiteral("share/orvview/icons/filetypes/4.ico"),
        QStringLiteral("share/applications/orvview.desktop"),
        QStringLiteral("share/mime/packages/orvview.xml"),
        QStringLiteral("share/metainfo/orvview.metainfo.xml"),
        QStringLiteral("share/icons/hicolor/scalable/apps/orvview.svg"),
        QStringLiteral("share/man/man1/orvview.1"),
        QStringLiteral("share/man/man1/orvconvert.1"),
        QStringLiteral("share/man/man1/orvprintpicture.1"),
        QStringLiteral("share/bash-completion/completions/orvconvert"),
    };
    for (const char* name : {"libOrvPictureBox.so", "libOrvScrollBar.so", "libOrvFileAcHandler.so",
                             "orvdecoder", "plugins/OrvViewFilterPack.so"}) {
        expected << QStringLiteral(ORV_INSTALL_LIBDIR "/orvview/") + QLatin1String(name);
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/orvview.png").arg(size);
    }
    for (const QString& file : expected) {
        // A failing path is printed relative to the prefix.
        EXPECT_TRUE(QFileInfo(kPrefix + file).isFile()) << file.toStdString();
    }
    // The programs alone in bin/: no data or libraries beside them.
    EXPECT_EQ(QDir(kBin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("orvconvert"), QStringLiteral("orvprintpicture"),
                           QStringLiteral("orvview")}));
    // What the programs compute for themselves from bin/ is where the install put the files.
    EXPECT_EQ(QFileInfo(DataFolderOf(kBin)).canonicalFilePath(),
              QFileInfo(kData).canonicalFilePath());
    EXPECT_EQ(QFileInfo(PrivateFolderOf(kBin)).canonicalFilePath(),
              QFileInfo(kPrivate).canonicalFilePath());
}

TEST(InstalledTree, EveryProgramPrintsTheVersionWithoutADisplay) {
    for (const char* name : {"orvview", "orvconvert", "orvprintpicture"}) {
        const ProgramRun run =
            RunProgram(kBin + QLatin1String(name), {QStringLiteral("--version")});
        EXPECT_EQ(run.status, 0) << name << ": " << run.err.toStdString();
        // Output must be exactly the program name, a space, the version and one newline.
        EXPECT_EQ(run.out, QLatin1String(name) + u' ' + kVersion + u'\n');
    }
}

TEST(InstalledTree, AboutBoxShowsTheSameVersion) {
    EXPECT_EQ(frmAbout::ProgramVersion(), kVersion);
}

TEST(InstalledTree, ConvertReadsThroughTheDecoderAndFindsThePalette) {
    const QString sample = kData + QStringLiteral("samples/sample.jpg");
    const ProgramRun info =
        RunProgram(kBin + QStringLiteral("orvconvert"), {QStringLiteral("--info"), sample});
    EXPECT_EQ(info.status, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("1280 x 853"))) << info.out.toStdString();

    // The directory and the converted file are removed when `out` goes out of scope.
    const QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("websafe.png"));
    const ProgramRun websafe =
        RunProgram(kBin + QStringLiteral("orvconvert"),
                   {sample, QStringLiteral("--websafe"), QStringLiteral("-o"), target});
    EXPECT_EQ(websafe.status, 0) << websafe.err.toStdString();
    EXPECT_TRUE(QFileInfo(target).isFile());
}

TEST(InstalledTree, ViewerStartsWithItsIconsAndListsTheInstalledPlugin) {
    ScriptedDialogService dialogs;
    ViewerEnvironment environment;
    // The window finds its resources relative to this folder, so pointing it at the installed bin/
    // tests the installed layout.
    environment.programFolder = kBin;
    environment.workingFolder = QDir::tempPath();
    frmMain window(environment);
    ASSERT_TRUE(window.Form_Load()) << "start-up ended: the toolbar icons were not found";
    // Lets queued start-up work run before the menus are read.
    QApplication::processEvents();
    QAction* first = window.Menus().Action(QStringLiteral("mnuPlugin(0)"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), QStringLiteral("Orv Plugin Demo"));
}

TEST(InstalledTree, DesktopEntryListsEveryLoadableTypeAndValidates) {
    const QString path = kPrefix + QStringLiteral("share/applications/orvview.desktop");
    const QByteArray entry = ReadAll(path);
    const FormatRegistry formats;
    // The installed file must equal, byte for byte, the entry the code generates from the current
    // format registry.
    EXPECT_EQ(entry, DesktopEntryText(InstalledDesktopEntry(formats)));
    // Skipping empty parts drops the empty piece left after a trailing semicolon.
    const QStringList types = EntryValue(entry, "MimeType").split(u';', Qt::SkipEmptyParts);
    EXPECT_EQ(types, DesktopTypesOf(LoadableExtensions(formats)).mimeTypes);
    for (const char* type : {"image/png", "image/jpeg", "image/bmp", "image/gif", "image/tiff"}) {
        EXPECT_TRUE(types.contains(QLatin1String(type))) << type;
    }
    EXPECT_EQ(EntryValue(entry, "Exec"), QStringLiteral("orvview --dde %f"));
    EXPECT_EQ(EntryValue(entry, "Icon"), QStringLiteral("orvview"));
    EXPECT_EQ(EntryValue(entry, "X-OrvView-Version"), kVersion);

    const ProgramRun validate = RunProgram(QStringLiteral("desktop-file-validate"), {path});
    EXPECT_EQ(validate.status, 0) << validate.out.toStdString() << validate.err.toStdString();
    // Any output at all, warnings included, counts as a failure.
    EXPECT_EQ(validate.out + validate.err, QString());
}

TEST(InstalledTree, MetainfoAndManualPagesCarryTheVersionAndValidate) {
    const QString metainfo = kPrefix + QStringLiteral("share/metainfo/orvview.metainfo.xml");
    // Looks for the version as the `version` attribute of a release element.
    EXPECT_TRUE(ReadAll(metainfo).contains("<release version=\"" + kVersion.toUtf8() + "\""));
    const ProgramRun validate = RunProgram(QStringLiteral("appstreamcli"),
                                           {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                            QStringLiteral("--pedantic"), metainfo});
    EXPECT_EQ(validate.status, 0) << validate.out.toStdString() << validate.err.toStdString();

    for (const char* name : {"orvview", "orvconvert", "orvprintpicture"}) {
        const QByteArray page = ReadAll(kPrefix + QStringLiteral("share/man/man1/") +
                                        QLatin1String(name) + QStringLiteral(".1"));
        EXPECT_TRUE(page.contains("Orv View " + kVersion.toUtf8())) << name;
    }
}

TEST(InstalledTree, BashCompletesOrvconvertOptionsAndValues) {
    // Each case: the words typed so far (the last one being completed), and what must be offered.
    const struct {
        const char* words;
        QStringList offered;
    } cases[] = {
        {"--filter sh", {QStringLiteral("sharpen"), QStringLiteral("sharpenmore")}},
        {"--rotate ", {QStringLiteral("left"), QStringLiteral("right")}},
        {"--fl", {QStringLiteral("--flip")}},
        {"--li", {QStringLiteral("--lighten=")}},
        {"--ver", {QStringLiteral("--version")}},
    };
    // Sources the completion file ($1), sets COMP_WORDS to the program path plus the typed words
    // and COMP_CWORD to the index of the last word. It stubs `compopt` with a no-op so it works
    // outside an active completion, calls `_orvconvert`, and prints the offers one per line.
    const QString script =
        QStringLiteral("source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
                       "compopt() { :; }; _orvconvert; printf '%s\\n' \"${COMPREPLY[@]}\"");
    for (const auto& c : cases) {
        // "bash" fills $0, so the completion file path is $1 and the program path is the first
        // completion word.
        QStringList arguments = {QStringLiteral("-c"), script, QStringLiteral("bash"),
                                 kPrefix + "share/bash-completion/completions/orvconvert",
                                 kBin + QStringLiteral("orvconvert")};
        // "--rotate " splits into "--rotate" and an empty word, so the word being completed is
        // empty and every rotate value should be offered.
        arguments += QString::fromLatin1(c.words).split(u' ');
        const ProgramRun run = RunProgram(QStringLiteral("bash"), arguments);
        EXPECT_EQ(run.status, 0) << c.words << ": " << run.err.toStdString();
        QStringList offered = run.out.split(u'\n', Qt::SkipEmptyParts);
        // The order of the offers is not fixed, so they are sorted. Each expected list is already
        // in sorted order.
        offered.sort();
        EXPECT_EQ(offered, c.offered) << c.words;
    }
}

} // namespace
} // namespace orv::viewer
