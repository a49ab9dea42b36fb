// The desktop's real associations: Exec values made from registry commands, the editing of
// mimeapps.list, and the projection of the registry store onto the desktop entry, the MIME
// package and the defaults, read back through desktop-file-validate and xdg-mime.

#include "common/Registry.h"
#include "picturebox/format/FormatRegistry.h"
#include "tests/support/WithoutFileCapabilities.h"
#include "viewer/desktop/DesktopAssociations.h"
#include "viewer/desktop/DesktopExec.h"
#include "viewer/desktop/MimeAppsList.h"
#include "viewer/dialogs/FileAssociations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace orv::viewer {
namespace {

// Each registry command, where "%1" stands for the file, becomes an Exec value where it becomes
// "%f". Quotes are kept only around words that need them, so "/opt/orv/orvview" loses them while
// "/opt/my pictures/orvprintpicture" keeps them. An empty command gives an empty value.
TEST(DesktopExec, CommandsBecomeExecValues) {
    const struct {
        const char* command;
        const char* exec;
    } cases[] = {
        {R"("/opt/orv/orvview" --dde "%1")", R"(/opt/orv/orvview --dde %f)"},
        {R"("/opt/my pictures/orvprintpicture" "%1" /all)",
         R"("/opt/my pictures/orvprintpicture" %f /all)"},
        // "%" is doubled; "$", "`", "\" and '"' are escaped inside the quotes.
        {R"("/opt/100%/a$b\c" "%1")", R"("/opt/100%%/a\$b\\c" %f)"},
        // The file inside a longer word reaches the program through sh's parameters.
        {R"(/opt/orv/tapetra |file=%1|mode=dialog|)",
         R"(/bin/sh -c "exec \"\$0\" \"|file=\$1|mode=dialog|\"" /opt/orv/tapetra %f)"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DesktopExec(QString::fromUtf8(c.command)), QString::fromUtf8(c.exec))
            << c.command;
    }
}

// The words of an Exec value as the desktop reads them: blanks separate words, double quotes
// group them, and inside quotes a backslash takes the next character as it is.
QStringList ExecWords(const QString& exec) {
    QStringList words;
    QString word;
    // inWord tells an empty quoted word apart from no word at all, so a lone pair of quotes still
    // yields one empty word.
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        // A backslash escapes only inside quotes and only when a character follows it. Anywhere
        // else, including a trailing backslash inside quotes, it falls through to the last branch
        // and is kept as an ordinary character.
        if (quoted && c == u'\\' && i + 1 < exec.size()) {
            word += exec[++i];
        } else if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && c == u' ') {
            if (inWord) {
                words.append(word);
            }
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it, so it is added here.
    if (inWord) {
        words.append(word);
    }
    return words;
}

// The shell form really hands the program one word with the file in it, whatever the name.
TEST(DesktopExec, ShellFormPassesTheFileAsOneWord) {
    // Split as above, the shell form gives /bin/sh, -c, the script with its quotes and backslashes
    // removed, /bin/echo and %f. That is why there are exactly five words.
    const QStringList words =
        ExecWords(DesktopExec(QStringLiteral("/bin/echo |file=%1|mode=dialog|")));
    ASSERT_EQ(words.size(), 5);
    EXPECT_EQ(words[4], QStringLiteral("%f"));
    const QString name = QStringLiteral("/p/a b'$(x)\"c.png");
    QProcess shell;
    // sh is run directly with the hostile name in place of %f, so the name arrives as $1. echo
    // must print the name back literally, which shows that the blank, the quote, "$(x)" and the
    // double quote are never expanded.
    shell.start(words[0], {words[1], words[2], words[3], name});
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()),
              QStringLiteral("|file=") + name + QStringLiteral("|mode=dialog|\n"));
}

// Programs installed in a folder with a blank: each verb's Exec still names the program as one
// word.
TEST(DesktopExec, AProgramFolderWithABlankStaysOneWord) {
    // The wallpaper command takes the shell form, where sh, -c and the script come first, so its
    // program is word 3. The viewer and print commands are plain, so their program is word 0.
    // value() answers an empty string instead of failing when there are too few words.
    const QString folder = QStringLiteral("/opt/My Apps/");
    EXPECT_EQ(ExecWords(DesktopExec(WallpaperAssociationCommand(folder))).value(3),
              folder + QStringLiteral("tapetra"));
    EXPECT_EQ(ExecWords(DesktopExec(ViewerAssociationCommand(folder))).value(0),
              folder + QStringLiteral("orvview"));
    EXPECT_EQ(ExecWords(DesktopExec(PrintAssociationCommand(folder))).value(0),
              folder + QStringLiteral("orvprintpicture"));
}

// The sample holds a comment, other sections, a key written in another case with blanks around
// "=", and a duplicate key. Only the [Default Applications] section is consulted: the image/png
// line under Added Associations and the image/gif line under Removed Associations are not read as
// defaults.
TEST(MimeAppsList, ChangesOnlyTheLinesAskedFor) {
    const QByteArray text = "# mine\n"
                            "[Added Associations]\n"
                            "image/png=gimp.desktop;\n"
                            "\n"
                            "[Default Applications]\n"
                            "text/plain=gedit.desktop\n"
                            "Image/PNG = eog.desktop;gimp.desktop;\n"
                            "image/png=second.desktop\n"
                            "\n"
                            "[Removed Associations]\n"
                            "image/gif=orvview.desktop\n";
    MimeAppsList list(text);
    // The first matching line wins, found regardless of key case and of the blanks around "=". Its
    // value is answered untrimmed of its semicolons.
    EXPECT_EQ(list.Default(QStringLiteral("image/png")),
              QStringLiteral("eog.desktop;gimp.desktop;"));
    EXPECT_EQ(list.Default(QStringLiteral("image/gif")), std::nullopt);
    // Reading alone changes nothing: Text gives back the input byte for byte.
    EXPECT_EQ(list.Text(), text);

    // SetDefault rewrites the first matching line in place as "image/png=orvview.desktop" and
    // leaves the duplicate below it. A type with no line is added at the end of the section,
    // before its blank line.
    list.SetDefault(QStringLiteral("image/png"), QStringLiteral("orvview.desktop"));
    list.SetDefault(QStringLiteral("image/gif"), QStringLiteral("orvview.desktop"));
    EXPECT_EQ(list.Text(), QByteArray("# mine\n"
                                      "[Added Associations]\n"
                                      "image/png=gimp.desktop;\n"
                                      "\n"
                                      "[Default Applications]\n"
                                      "text/plain=gedit.desktop\n"
                                      "image/png=orvview.desktop\n"
                                      "image/png=second.desktop\n"
                                      "image/gif=orvview.desktop\n"
                                      "\n"
                                      "[Removed Associations]\n"
                                      "image/gif=orvview.desktop\n"));
    // Only the first matching line is removed, so the duplicate "second.desktop" becomes the
    // default.
    list.RemoveDefault(QStringLiteral("image/png"));
    EXPECT_EQ(list.Default(QStringLiteral("image/png")), QStringLiteral("second.desktop"));

    // Removing from an empty list writes nothing, and setting a default there creates the section.
    // When the input lacks a final newline, one is added, then a blank line goes before the new
    // section.
    MimeAppsList empty;
    empty.RemoveDefault(QStringLiteral("image/png"));
    EXPECT_EQ(empty.Text(), QByteArray());
    empty.SetDefault(QStringLiteral("image/png"), QStringLiteral("orvview.desktop"));
    EXPECT_EQ(empty.Text(), QByteArray("[Default Applications]\nimage/png=orvview.desktop\n"));
    MimeAppsList other("[Added Associations]\nimage/png=a.desktop;");
    other.SetDefault(QStringLiteral("image/png"), QStringLiteral("b.desktop"));
    EXPECT_EQ(other.Text(), QByteArray("[Added Associations]\nimage/png=a.desktop;\n\n"
                                       "[Default Applications]\nimage/png=b.desktop\n"));
}

// Extensions the desktop's MIME database knows map to its types, with "JPE" mapping to image/jpeg.
// Others get a type of the viewer's own, such as "image/x-orvview-pbmraw" for "PBMRAW", and only
// those count as own types.
TEST(DesktopMimeType, SharedMimeInfoTypesOrOurOwn) {
    EXPECT_EQ(DesktopMimeType(QStringLiteral("PNG")), QStringLiteral("image/png"));
    EXPECT_EQ(DesktopMimeType(QStringLiteral("JPE")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(DesktopMimeType(QStringLiteral("PBMRAW")), QStringLiteral("image/x-orvview-pbmraw"));
    EXPECT_TRUE(IsOwnMimeType(QStringLiteral("image/x-orvview-pbmraw")));
    EXPECT_FALSE(IsOwnMimeType(QStringLiteral("image/png")));
}

// A missing or unreadable file reads as empty, so callers can compare the result directly.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parent folders are made first. A failed open ends this helper through the ASSERT, and the test
// carries on to fail at its own checks.
void WriteAll(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Runs a tool with the desktop detection of xdg-utils switched to its generic rules; its
// trimmed standard output.
QString RunTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these variables gone, the tools cannot tell which desktop is running, so their answers
    // do not depend on the machine that runs the tests.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID"}) {
        environment.remove(QLatin1String(name));
    }
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A hang answers a marker text instead of blocking the test. exitCode is left untouched in
    // that case.
    if (!process.waitForFinished(60000)) {
        return QStringLiteral("<timed out>");
    }
    if (exitCode != nullptr) {
        *exitCode = process.exitCode();
    }
    // Standard error is appended, so a tool's complaints appear in the compared text; an empty
    // answer means a silent run.
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())
        .trimmed();
}

class DesktopProjection : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"xdg-mime", "desktop-file-validate", "update-desktop-database"}) {
            ASSERT_FALSE(QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                << tool << " is missing: scripts/setup installs it";
        }
        // appFolder ends with '/' because the program names are appended to it directly, as in
        // appFolder + "orvview".
        appFolder = programDir.path() + u'/';
        // xdg-mime names an entry only when the program of its Exec line exists.
        WriteAll(appFolder + QStringLiteral("orvview"), "#!/bin/sh\n");
        QFile::setPermissions(appFolder + QStringLiteral("orvview"),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        WriteAll(DataHome() + QStringLiteral("/applications/eog.desktop"),
                 "[Desktop Entry]\nType=Application\nName=Eye\nExec=true %f\n");
    }

    static QString DataHome() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    }

    // Ticks exactly the extensions given, as OK in the dialog does, then projects.
    void Tick(const QStringList& extensions) {
        // Every row is set, so any extension missing from the list is unticked.
        // UpdateAssociationRows writes the store before the projection reads it, and an empty
        // answer means success.
        std::vector<FileAssociationRow> rows = ReadAssociationRows(formats, appFolder);
        for (FileAssociationRow& row : rows) {
            row.Checked = extensions.contains(row.Extension);
        }
        UpdateAssociationRows(rows, appFolder);
        ASSERT_EQ(ProjectDesktopAssociations(), QString());
    }

    static QString DefaultFor(const QString& mimeType) {
        return RunTool(QStringLiteral("xdg-mime"),
                       {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    }

    // The program folder lives as long as the fixture, so appFolder stays valid for every Tick.
    QTemporaryDir programDir;
    QString appFolder;
    FormatRegistry formats;
};

TEST_F(DesktopProjection, TickingMakesTheViewerTheDefaultAndUntickingRestores) {
    const QByteArray others = "[Default Applications]\n"
                              "text/plain=gedit.desktop\n"
                              "image/png=eog.desktop\n";
    // The other programs' defaults are written before the viewer touches anything, so the final
    // check can require them back byte for byte.
    WriteAll(MimeAppsListPath(), others);
    EXPECT_EQ(DefaultFor(QStringLiteral("image/png")), QStringLiteral("eog.desktop"));

    // PBMRAW is ticked along with PNG and JPEG so that an own type, and with it a MIME package, is
    // involved.
    Tick({QStringLiteral("PNG"), QStringLiteral("JPG"), QStringLiteral("JPEG"),
          QStringLiteral("PBMRAW")});
    EXPECT_EQ(DefaultFor(QStringLiteral("image/png")), QStringLiteral("orvview.desktop"));
    EXPECT_EQ(DefaultFor(QStringLiteral("image/jpeg")), QStringLiteral("orvview.desktop"));

    const QByteArray entry = ReadAll(DesktopEntryPath());
    EXPECT_TRUE(entry.contains("\nExec=" + appFolder.toUtf8() + "orvview --dde %f\n"))
        << entry.constData();
    // In the store's order of extension keys: .jpeg, .jpg, .pbmraw, .png.
    EXPECT_TRUE(entry.contains("\nMimeType=image/jpeg;image/x-orvview-pbmraw;image/png;\n"))
        << entry.constData();
    EXPECT_TRUE(entry.contains("\nActions=OrvView-Print;OrvView-Wallpaper-Wizard;\n"))
        << entry.constData();
    EXPECT_TRUE(entry.contains("\nName=OrvView (Print)\nExec=" + appFolder.toUtf8() +
                               "orvprintpicture %f /all\n"));
    // validate starts at -1, so a timeout, which leaves it untouched, fails the check below.
    int validate = -1;
    EXPECT_EQ(RunTool(QStringLiteral("desktop-file-validate"), {DesktopEntryPath()}, &validate)
                  .toStdString(),
              "");
    EXPECT_EQ(validate, 0);
    // The desktop database lists the entry for its types.
    EXPECT_TRUE(ReadAll(DataHome() + QStringLiteral("/applications/mimeinfo.cache"))
                    .contains("image/png=orvview.desktop;"));

    // The package defines only own types: image/png is already known to the desktop, so it must
    // not appear.
    const QByteArray package = ReadAll(MimePackagePath());
    EXPECT_TRUE(package.contains("type=\"image/x-orvview-pbmraw\"")) << package.constData();
    EXPECT_TRUE(package.contains("pattern=\"*.pbmraw\""));
    EXPECT_FALSE(package.contains("image/png"));

    // Unticking PNG puts eog back; JPEG had no default before, so its line goes; the other
    // program's line is untouched throughout.
    Tick({QStringLiteral("JPG")});
    // JPG is still ticked and keeps image/jpeg with the viewer. With PBMRAW unticked no own type
    // is left, so the package file is removed.
    EXPECT_EQ(DefaultFor(QStringLiteral("image/png")), QStringLiteral("eog.desktop"));
    EXPECT_EQ(DefaultFor(QStringLiteral("image/jpeg")), QStringLiteral("orvview.desktop"));
    EXPECT_FALSE(QFileInfo::exists(MimePackagePath()));

    // With nothing ticked, mimeapps.list is restored byte for byte, the entry is deleted, and no
    // subkey is left under Desktop Defaults.
    Tick({});
    EXPECT_EQ(ReadAll(MimeAppsListPath()), others);
    EXPECT_FALSE(QFileInfo::exists(DesktopEntryPath()));
    EXPECT_TRUE(
        RegSubKeyNames(HKEY_CURRENT_USER, QStringLiteral("Software\\Orv View\\Desktop Defaults"))
            .isEmpty());
}

// A default the user chose after the viewer took the type is the user's and stays.
TEST_F(DesktopProjection, DefaultChangedByTheUserIsLeftAlone) {
    // The user's switch from orvview to gimp happens between two projections. On untick the line
    // stays gimp and is not set back to eog, because the default is no longer the viewer's.
    WriteAll(MimeAppsListPath(), "[Default Applications]\nimage/gif=eog.desktop\n");
    Tick({QStringLiteral("GIF")});
    EXPECT_EQ(DefaultFor(QStringLiteral("image/gif")), QStringLiteral("orvview.desktop"));
    MimeAppsList list(ReadAll(MimeAppsListPath()));
    list.SetDefault(QStringLiteral("image/gif"), QStringLiteral("gimp.desktop"));
    WriteAll(MimeAppsListPath(), list.Text());

    Tick({});
    EXPECT_EQ(ReadAll(MimeAppsListPath()),
              QByteArray("[Default Applications]\nimage/gif=gimp.desktop\n"));
}

// A plain file where the applications folder belongs makes the entry unwritable. The error is
// reported and mimeapps.list is never created.
TEST_F(DesktopProjection, UnwritableFolderIsReported) {
    // A file where the entry's folder belongs.
    QDir(DataHome() + QStringLiteral("/applications")).removeRecursively();
    WriteAll(DataHome() + QStringLiteral("/applications"), "x");
    std::vector<FileAssociationRow> rows = ReadAssociationRows(formats, appFolder);
    // Any single ticked row is enough to make the projection write something.
    rows[0].Checked = true;
    UpdateAssociationRows(rows, appFolder);
    EXPECT_TRUE(ProjectDesktopAssociations().startsWith(QStringLiteral("Could not write ")));
    EXPECT_FALSE(QFileInfo::exists(MimeAppsListPath()));
}

// A list that is there but cannot be read holds other programs' defaults that the viewer
// cannot see: it is named and left as it is, never replaced by the viewer's lines alone.
TEST_F(DesktopProjection, AListThatCannotBeReadIsLeftAloneAndNamed) {
    std::vector<FileAssociationRow> rows = ReadAssociationRows(formats, appFolder);
    rows[0].Checked = true;
    UpdateAssociationRows(rows, appFolder);
    const QString list = MimeAppsListPath();
    const QByteArray local = QFile::encodeName(list);
    const QByteArray theirs = "[Default Applications]\nimage/png=eog.desktop\n";
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* reason;
        mode_t type;
    };
    // Each case turns the list path into something that cannot be read as a file. The expected
    // reason and node type are given for each, so the checks below can confirm the node survived
    // unchanged.
    const Case cases[] = {
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(list)); }, "Not a regular file", S_IFDIR},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(local.constData(), 0600), 0); },
         "Not a regular file", S_IFIFO},
        {"an unreadable file",
         [&] {
             WriteAll(list, theirs);
             ASSERT_EQ(::chmod(local.constData(), 0200), 0);
         },
         "No permission to read the file", S_IFREG},
    };
    for (const Case& c : cases) {
        // Both calls clear what the previous case left, whether that was a folder or a file.
        QDir(list).removeRecursively();
        QFile::remove(list);
        c.make();
        QString error;
        {
            // The open check and the projection both run while the guard is alive. If the 0200
            // file can still be opened, the permission case cannot be shown, so it is skipped.
            const testing::WithoutFileCapabilities unprivileged;
            if (c.type == S_IFREG && QFile(list).open(QIODevice::ReadOnly)) {
                continue; // the file stays readable for this user
            }
            error = ProjectDesktopAssociations();
        }
        EXPECT_EQ(error, QStringLiteral("Could not read ") + list + QStringLiteral(": ") +
                             QLatin1String(c.reason) +
                             QStringLiteral(". It was left as it is, and the default "
                                            "applications were not changed."))
            << c.what;
        struct stat info {};
        // lstat inspects the list path itself, so the check sees that the folder, pipe or file was
        // neither replaced nor removed.
        ASSERT_EQ(::lstat(local.constData(), &info), 0) << c.what;
        EXPECT_EQ(info.st_mode & S_IFMT, c.type) << c.what;
        if (c.type == S_IFREG) {
            // Read permission is given back so the contents can be compared, and so that the file
            // can be removed by the next case or by cleanup.
            ASSERT_EQ(::chmod(local.constData(), 0600), 0);
            EXPECT_EQ(ReadAll(list), theirs);
        }
    }
}

} // namespace
} // namespace orv::viewer
