/*
 * Tests the viewer's command-line handling. ParseCommandLine splits one line of text into a file
 * path, made absolute against a working folder, and a bracketed switch block kept as typed.
 * ParseArguments does the same for an argument list, but takes an argument whole as the path when
 * it names an existing file. JoinArguments rebuilds a line that parses back to the same result,
 * and HasSwitch looks for one switch in a block. The last two tests check the help texts and run
 * the built viewer with --help as a child process.
 */
#include "viewer/CommandLine.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv::viewer {
namespace {

// Each case gives a line, the expected file path and the expected switch block. A bare switch
// outside brackets, such as "/fullscreen" or "/x", is dropped and never taken as a file. A
// relative name is joined to "/work", so "rel/b.png" becomes "/work/rel/b.png" and "../c.png"
// becomes "/c.png".
TEST(CommandLine, Table) {
    struct Case {
        const char* text;
        const char* file;
        const char* switches;
    };
    const Case cases[] = {
        {"[/menu]", "", "[/menu]"},
        {"/pics/a.jpg [/menu]", "/pics/a.jpg", "[/menu]"},
        {"\"/my pics/a b.jpg\" [/readonly /fullscreen]", "/my pics/a b.jpg",
         "[/readonly /fullscreen]"},
        {"/fullscreen", "", ""},
        {"/FullScreen", "", ""},
        {"[/MENU]", "", "[/MENU]"},
        {"   /pics/a.jpg", "/pics/a.jpg", ""},
        {"/pics/a.jpg /x", "/pics/a.jpg", ""},
        {"rel/b.png", "/work/rel/b.png", ""},
        {"../c.png [/menu]", "/c.png", "[/menu]"},
        // An unclosed "[" takes the rest of the line; an unclosed quote runs to its end.
        {"/pics/a.jpg [/menu /readonly", "/pics/a.jpg", "[/menu /readonly"},
        {"\"/my pics/a.jpg", "/my pics/a.jpg", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const CommandLine line =
            ParseCommandLine(QString::fromUtf8(c.text), QStringLiteral("/work"));
        // The case's text is streamed after each expectation so that a failure names the line that
        // broke.
        EXPECT_EQ(line.filePath, QString::fromUtf8(c.file)) << c.text;
        EXPECT_EQ(line.switchBlock, QString::fromUtf8(c.switches)) << c.text;
    }
}

// Matching ignores letter case and finds the switch anywhere in the block, including after another
// switch. An empty block holds no switch at all.
TEST(CommandLine, SwitchesAreCaseInsensitiveContainment) {
    EXPECT_TRUE(HasSwitch(QStringLiteral("[/MENU]"), QStringLiteral("/menu")));
    EXPECT_TRUE(HasSwitch(QStringLiteral("[/notoolbar /menu]"), QStringLiteral("/menu")));
    EXPECT_FALSE(HasSwitch(QString(), QStringLiteral("/?")));
}

// An argument holding a blank is wrapped in double quotes, and bracket pieces split across
// arguments are joined with one blank into a single block.
TEST(CommandLine, ArgumentsWithBlanksAreQuoted) {
    EXPECT_EQ(JoinArguments({QStringLiteral("/a b/c.jpg"), QStringLiteral("[/menu"),
                             QStringLiteral("/readonly]")}),
              QStringLiteral("\"/a b/c.jpg\" [/menu /readonly]"));
    // A rebuilt line reads back to the same name and switches.
    const CommandLine line = ParseCommandLine(
        JoinArguments({QStringLiteral("/a b/c.jpg"), QStringLiteral("[/menu]")}), QString());
    EXPECT_EQ(line.filePath, QStringLiteral("/a b/c.jpg"));
    EXPECT_EQ(line.switchBlock, QStringLiteral("[/menu]"));
}

// Files whose names contain brackets, quotes or blanks are created in a temporary folder. An
// argument that names an existing file becomes the path untouched. An argument that names no file
// is parsed as command text, as the "/no such/a.png" case shows.
TEST(CommandLine, ArgumentsThatNameFilesAreTakenWhole) {
    QTemporaryDir dir;
    // Creates an empty file and answers its full path, which is then the expected filePath.
    const auto touch = [&dir](const char* name) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    };
    const QString brackets = touch("x[1].png");
    const QString quotes = touch("say \"cheese\".png");
    const QString blanks = touch("my picture.png");
    struct Case {
        QStringList arguments;
        QString file;
        const char* switches;
    };
    // Switch pieces may come before or after the file and are joined as "[/menu /readonly]". A
    // lone "[/menu" keeps its unclosed block, and an empty list gives an empty path and block.
    const Case cases[] = {
        {{brackets}, brackets, ""},
        {{QStringLiteral("x[1].png")}, brackets, ""}, // relative to the working folder
        {{quotes, QStringLiteral("[/menu /readonly]")}, quotes, "[/menu /readonly]"},
        {{QStringLiteral("[/menu /readonly]"), blanks}, blanks, "[/menu /readonly]"},
        {{blanks, QStringLiteral("[/menu"), QStringLiteral("/readonly]")},
         blanks,
         "[/menu /readonly]"},
        {{QStringLiteral("[/menu")}, QString(), "[/menu"},
        // What names no file is read as command text.
        {{QStringLiteral("\"/no such/a.png\" [/menu]")},
         QStringLiteral("/no such/a.png"),
         "[/menu]"},
        {{QStringLiteral("/fullscreen")}, QString(), ""},
        {{}, QString(), ""},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseArguments(c.arguments, dir.path());
        // The arguments are joined with '|' to label a failure, because they may themselves
        // contain blanks.
        EXPECT_EQ(line.filePath, c.file) << c.arguments.join(u'|').toStdString();
        EXPECT_EQ(line.switchBlock, QString::fromUtf8(c.switches))
            << c.arguments.join(u'|').toStdString();
    }
}

// HelpMessage and UsageText must both name every switch and the "orvview " form. Neither may show
// ".exe" or a "c:\" path, which is matched in any letter case.
TEST(CommandLine, HelpHasTheLinuxFormsAndEverySwitch) {
    for (const QString& text : {HelpMessage(), UsageText()}) {
        for (const char* word : {"/menu", "/notoolbar", "/readonly", "/fullscreen"}) {
            EXPECT_TRUE(text.contains(QLatin1String(word))) << word;
        }
        EXPECT_FALSE(text.contains(QLatin1String(".exe")));
        EXPECT_FALSE(text.contains(QLatin1String("c:\\"), Qt::CaseInsensitive));
        EXPECT_TRUE(text.contains(QLatin1String("orvview ")));
    }
}

// Runs the built viewer found through ORV_BIN_DIR. Within 30 seconds it must end normally with
// code 0 and print exactly UsageText on standard output.
TEST(CommandLine, HelpOptionPrintsTheUsageAndEnds) {
    QProcess viewer;
    viewer.start(qEnvironmentVariable("ORV_BIN_DIR") + QStringLiteral("/orvview"),
                 {QStringLiteral("--help")});
    ASSERT_TRUE(viewer.waitForFinished(30000));
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(viewer.readAllStandardOutput()), UsageText());
}

} // namespace
} // namespace orv::viewer
