// The print program's command line: quotes removed, the file cut at the first /all word, the
// switch in any letter case; /all adding the folder's files in listing order; and the messages
// when the print dialog cannot be shown, always with exit code 0.

#include "common/Paths.h"
#include "common/core/OrvError.h"
#include "common/testing/ScriptedDialogService.h"
#include "printing/PrintService.h"
#include "printpicture/PrintCommand.h"
#include "tests/support/ByteNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv::printpicture {
namespace {

TEST(PrintCommand, ParsesTheFileAndTheSwitch) {
    struct Case {
        const char* text;
        const char* file;
        bool all;
    };
    // The /all switch counts only as a whole word in any letter case; the file ends before it, so
    // /allx stays part of the name, a leading /ALL leaves no file, and quoted pieces that touch
    // are joined without their quotes.
    const Case cases[] = {
        {"\"/home/me/My Pictures/a.jpg\" /all", "/home/me/My Pictures/a.jpg", true},
        {"/home/me/a.jpg /ALL", "/home/me/a.jpg", true},
        {"/home/me/a.jpg /All ", "/home/me/a.jpg", true},
        {"  /home/me/a.jpg  ", "/home/me/a.jpg", false},
        {"/home/me/all/a.jpg", "/home/me/all/a.jpg", false},
        {"/home/me/a.jpg /allx", "/home/me/a.jpg /allx", false},
        {"/ALL /home/me/a.jpg", "", true},
        {"\"/home/me/b\"\".png\"", "/home/me/b.png", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        const PrintRequest request = ParseCommandText(QString::fromUtf8(c.text));
        EXPECT_EQ(request.File, QString::fromUtf8(c.file)) << c.text;
        EXPECT_EQ(request.All, c.all) << c.text;
    }
    // CommandText joins the arguments with single spaces and adds no quotes.
    EXPECT_EQ(CommandText({QStringLiteral("/a b/c.jpg"), QStringLiteral("/all")}),
              QStringLiteral("/a b/c.jpg /all"));
}

class PrintProgram : public ::testing::Test {
protected:
    // Creates an empty file; the QFile closes when it goes out of scope.
    QString AddFile(const QString& name) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(PrintProgram, AllAddsEveryFileOfTheFolderInListingOrder) {
    const QString folder = dir.path() + QLatin1Char('/');
    for (const char* name : {"img10.jpg", "b.txt", "img2.jpg", "A.png", ".hidden.png"}) {
        AddFile(QString::fromLatin1(name));
    }
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    const QString named = folder + QStringLiteral("img2.jpg");
    // The folder's own order (unsorted), dot files included, folders left out.
    QStringList expected{named};
    for (const QString& name :
         QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
        expected << folder + name;
    }
    ASSERT_EQ(expected.size(), 6);
    // The second argument is the working folder, which an absolute name does not use.
    EXPECT_EQ(FilesToPrint({named, true}, QStringLiteral("/")), expected);
    EXPECT_EQ(FilesToPrint({named, false}, QStringLiteral("/")), QStringList{named});
    // A relative name is taken in the working folder.
    EXPECT_EQ(FilesToPrint({QStringLiteral("A.png"), false}, dir.path()),
              QStringList{folder + QStringLiteral("A.png")});
    // An empty name stays the only, empty entry.
    EXPECT_EQ(FilesToPrint({QString(), true}, dir.path()), QStringList{QString()});
}

TEST_F(PrintProgram, ANameThatIsNotUtf8IsTakenAndListedByItsBytes) {
    const QByteArray folder = PathToLocalName(dir.path()) + '/';
    // The cleanup object is made before the file is written, so the file is removed even if a
    // check below fails.
    const orv::testing::RemoveByNameLater cleanup{folder + "caf\xe9.jpg"};
    // The name contains a byte that is not valid UTF-8 on its own, so it is written by its raw
    // bytes.
    ASSERT_TRUE(orv::testing::WriteByName(folder + "caf\xe9.jpg", QByteArray()));
    const QString path = LocalNameToPath(folder + "caf\xe9.jpg");
    const PrintRequest request =
        ParseArguments({LocalNameToPath("caf\xe9.jpg"), QStringLiteral("/all")}, dir.path());
    EXPECT_EQ(request.File, LocalNameToPath("caf\xe9.jpg"));
    EXPECT_TRUE(request.All);
    // The relative name is resolved in dir and /all adds the folder's only file, the same path
    // again.
    EXPECT_EQ(FilesToPrint(request, dir.path()), (QStringList{path, path}));
}

// A print service that records the list and fails as told.
class FailingPrintService : public printing::PrintService {
public:
    // Installing itself on construction and restoring the previous service on destruction limits
    // the replacement to the test's scope.
    FailingPrintService() { m_previous = printing::SetPrintService(this); }
    ~FailingPrintService() override { printing::SetPrintService(m_previous); }

    bool Available() override { return available; }
    // Records the list it was given, then fails with error 429 as the real dialog would when it
    // cannot be created.
    void ShowPrintDialog(const QStringList& files, QWidget*) override {
        received = files;
        throw OrvError(429, "Cannot create the dialog");
    }

    bool available = false;
    QStringList received;

private:
    printing::PrintService* m_previous = nullptr;
};

// Each argument naming an existing file is that file, quotes and brackets included.
TEST_F(PrintProgram, ArgumentsNamingAFileKeepEveryCharacter) {
    for (const char* name : {"say \"cheese\".jpg", "a[b].jpg", "plain.jpg"}) {
        const QString path = AddFile(QString::fromUtf8(name));
        for (const QStringList& arguments :
             {QStringList{path, QStringLiteral("/all")}, QStringList{path},
              QStringList{QStringLiteral("/ALL"), QString::fromUtf8(name)}}) {
            const PrintRequest request = ParseArguments(arguments, dir.path());
            EXPECT_EQ(QDir(dir.path()).absoluteFilePath(request.File), path) << name;
            // Every list holds /all except the single-argument one, so two arguments mean the
            // switch was given, whichever comes first.
            EXPECT_EQ(request.All, arguments.size() == 2) << name;
        }
    }
    // A name that is no file is read as command text, as before.
    const PrintRequest text =
        ParseArguments({QStringLiteral("\"/no such/file.jpg\" /all")}, dir.path());
    EXPECT_EQ(text.File, QStringLiteral("/no such/file.jpg"));
    EXPECT_TRUE(text.All);
}

TEST_F(PrintProgram, NothingGivenEndsWithTheErrorMessage) {
    ScriptedDialogService dialogs;
    // An empty command still exits with 0; the failure shows only as a critical message ending in
    // the error code.
    EXPECT_EQ(RunPrintPicture(QString(), dir.path()), 0);
    ASSERT_EQ(dialogs.Calls().size(), 1);
    EXPECT_EQ(dialogs.Calls()[0].style, kMbCritical);
    EXPECT_TRUE(dialogs.Calls()[0].text.endsWith(QStringLiteral("\r\nCode ") +
                                                 QString::number(printing::kErrNothingToPrint)));
}

TEST_F(PrintProgram, DialogFailuresShowTheirMessage) {
    ScriptedDialogService dialogs;
    FailingPrintService service;
    const QString a = AddFile(QStringLiteral("a.jpg"));
    EXPECT_EQ(RunPrintPicture(QLatin1Char('"') + a + QStringLiteral("\" /all"), dir.path()), 0);
    // Even with the service reporting unavailable, the list reached ShowPrintDialog, and the
    // message box shows the not-available text instead of the thrown error.
    EXPECT_EQ(service.received, (QStringList{a, a}));
    EXPECT_EQ(dialogs.MsgBoxTexts(), QStringList{QString::fromLatin1(printing::kTextNotAvailable)});
    EXPECT_EQ(dialogs.Calls()[0].style, kMbExclamation);

    dialogs.ClearCalls();
    service.available = true;
    EXPECT_EQ(RunPrintPicture(a, dir.path()), 0);
    EXPECT_EQ(dialogs.MsgBoxTexts(),
              QStringList{QStringLiteral("Cannot create the dialog\r\nCode 429")});
    EXPECT_EQ(dialogs.Calls()[0].style, kMbCritical);
}

} // namespace
} // namespace orv::printpicture
