// Where the programs find their files in a built tree and in an installed one, and the
// --version switch.

#include "common/AppLayout.h"
#include "common/VersionOption.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// Fixture that gives each test a fresh temporary folder, which is removed with everything below it
// when the test ends.
class AppLayoutTest : public ::testing::Test {
protected:
    // Creates the folder below the temporary root, with any missing parents. It returns the
    // cleaned path with exactly one trailing slash, the form the layout functions return, so
    // results can be compared as plain strings.
    QString Folder(const QString& relative) {
        const QString path = root.filePath(relative);
        QDir().mkpath(path);
        return QDir::cleanPath(path) + u'/';
    }
    QTemporaryDir root;
};

} // namespace

// An icons folder is made beside the programs before asking. With it, the data and private folders
// are the program folder itself, and plugins sit in its plugins subfolder.
TEST_F(AppLayoutTest, BuiltTreeKeepsEverythingBesideThePrograms) {
    const QString bin = Folder(QStringLiteral("build/bin"));
    Folder(QStringLiteral("build/bin/icons"));
    EXPECT_EQ(DataFolderOf(bin), bin);
    EXPECT_EQ(PrivateFolderOf(bin), bin);
    EXPECT_EQ(PluginFolderOf(bin), bin + QStringLiteral("plugins/"));
    // The folder may be given without its final separator.
    EXPECT_EQ(DataFolderOf(bin.chopped(1)), bin);
}

// Here no icons folder sits beside bin, and the folders are looked for under the prefix above it:
// data below prefix/share, and private files in a folder whose name begins with lib. Only the
// start and the orvview ending are checked, so the exact lib folder name may vary.
TEST_F(AppLayoutTest, InstalledTreeFindsShareAndPrivateLibFolderFromBin) {
    const QString bin = Folder(QStringLiteral("prefix/bin"));
    const QString prefix = root.filePath(QStringLiteral("prefix"));
    const QString data = DataFolderOf(bin);
    const QString privateFolder = PrivateFolderOf(bin);
    EXPECT_TRUE(data.startsWith(prefix + QStringLiteral("/share/"))) << data.toStdString();
    EXPECT_TRUE(data.endsWith(QStringLiteral("/orvview/"))) << data.toStdString();
    EXPECT_TRUE(privateFolder.startsWith(prefix + QStringLiteral("/lib")))
        << privateFolder.toStdString();
    EXPECT_TRUE(privateFolder.endsWith(QStringLiteral("/orvview/"))) << privateFolder.toStdString();
    EXPECT_EQ(PluginFolderOf(bin), privateFolder + QStringLiteral("plugins/"));
}

// The version text must be exactly three dot-separated numbers. Each case then checks that only an
// argv holding the program and a lone "--version" is answered. An answered call prints the given
// name, a space, the version and a newline; any other argv prints nothing.
TEST(VersionOption, AnswersOnlyALoneVersionSwitch) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                    .match(ProgramVersion())
                    .hasMatch())
        << ProgramVersion().toStdString();
    const struct {
        std::vector<const char*> argv;
        bool answered;
    } cases[] = {
        {{"prog", "--version"}, true},
        {{"prog"}, false},
        {{"prog", "--versions"}, false},
        {{"prog", "-version"}, false},
        {{"prog", "picture.jpg", "--version"}, false},
        {{"prog", "--version", "picture.jpg"}, false},
    };
    for (const auto& c : cases) {
        // Standard output is captured around each call, so the printed text can be compared,
        // including the empty text of unanswered cases.
        testing::internal::CaptureStdout();
        const bool answered =
            AnswerVersionOption(static_cast<int>(c.argv.size()), c.argv.data(), "prog");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(answered, c.answered) << c.argv.size();
        EXPECT_EQ(out, c.answered ? "prog " + ProgramVersion().toStdString() + "\n" : "");
    }
}
