// The file association dialog against the registry store: the rows and their marks, the
// buttons, what OK writes and restores, Cancel, a store that cannot be written, and the main
// window's menu command. Each test runs with private, empty XDG folders.

#include "ViewerFixture.h"
#include "common/AppLayout.h"
#include "common/Registry.h"
#include "common/testing/ScriptedDialogService.h"
#include "picturebox/format/FormatRegistry.h"
#include "viewer/dialogs/FileAssociations.h"
#include "viewer/dialogs/FrmFileAss.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace orv::viewer {
namespace {

// Value name under an extension's key that holds the class the extension had before this viewer
// took it over.
const QString kRestore = QStringLiteral("OrvViewer.Restore");

// An empty name reads the key's own default value, as the class reads of .PCX and .PNG below rely
// on.
QString Read(const QString& key, const QString& name = QString()) {
    return RegReadValue(HKEY_CLASSES_ROOT, key, name);
}

// Fails the test, returning from the helper only, when the store refuses the write.
void Write(const QString& key, const QString& value, const QString& name = QString()) {
    ASSERT_EQ(RegWriteValue(HKEY_CLASSES_ROOT, key, name, kRegSz, value), kRegOk);
}

// Raw bytes of the store, or empty when it cannot be opened; the tests compare these bytes before
// and after a dialog and search them for entries.
QByteArray StoreFile() {
    QFile file(RegistryFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Another program that owns an extension through a class with an open command.
void OwnByOtherProgram(const QString& ext, const QString& cls) {
    // The extension's key names the class, and the class's open command makes the extension count
    // as handled.
    Write(u'.' + ext, cls);
    Write(cls + QStringLiteral("\\shell\\open\\command"), QStringLiteral("other \"%1\""));
}

class FileAssTest : public ::testing::Test {
protected:
    // The icons/ folder makes programDir a built tree, with the association icons beside it.
    FileAssTest() : appFolder(programDir.path() + u'/') {
        QDir(programDir.path()).mkdir(QStringLiteral("icons"));
    }

    // Each call builds a new dialog that reads the store again, so reopening shows what the last
    // OK wrote.
    std::unique_ptr<FrmFileAss> Open() { return std::make_unique<FrmFileAss>(formats, appFolder); }
    // Looks the row up by bare extension in ExtList, because an item's text can carry a star;
    // indexOf gives -1 when the extension is absent.
    static int Row(const FrmFileAss& dialog, const QString& ext) {
        return static_cast<int>(dialog.ExtList().indexOf(ext));
    }
    static QListWidgetItem* Item(const FrmFileAss& dialog, const QString& ext) {
        return dialog.List1()->item(Row(dialog, ext));
    }
    static void SetTicked(const FrmFileAss& dialog, const QString& ext, bool ticked) {
        Item(dialog, ext)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    static bool Ticked(const FrmFileAss& dialog, const QString& ext) {
        return Item(dialog, ext)->checkState() == Qt::Checked;
    }
    // The desktop projection runs the database tools; keep them out of these tests. The
    // system's programs stay out too: the data folders hold only the system's MIME database.
    void SetUp() override {
        // A PATH with no tools, so nothing outside the test can run during the desktop step.
        qputenv("PATH", QByteArray("/nonexistent"));
        // The private data folder gets only the system's MIME database, through a link, so no
        // installed program's entries are seen.
        QFile::link(QStringLiteral("/usr/share/mime"), systemDirs.filePath(QStringLiteral("mime")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(systemDirs.path()));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(systemDirs.path()));
    }
    void TearDown() override {
        qputenv("PATH", path);
        qputenv("XDG_DATA_DIRS", dataDirs);
        qputenv("XDG_CONFIG_DIRS", configDirs);
    }

    // Captured when the fixture is built, before SetUp changes them, so TearDown can put the
    // originals back.
    QByteArray path = qgetenv("PATH");
    QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    QByteArray configDirs = qgetenv("XDG_CONFIG_DIRS");
    QTemporaryDir systemDirs;
    QTemporaryDir programDir;
    QString appFolder;
    FormatRegistry formats;
    ScriptedDialogService dialogs;
};

// All 59 extensions appear in this order, unticked, with -1 in the user role because nothing in
// the empty store opens them.
TEST_F(FileAssTest, ListsEveryExtensionInRegistryOrder) {
    const auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("OrvView - File Associations"));
    const QStringList expected =
        QStringLiteral("BMP WBMP PBM PGM PPM PBMRAW PGMRAW PPMRAW ICO PSD JPG JPEG "
                       "JPE JBIG JNG PNG MNG PCX TIF TIFF TGA TARGA KOALA PCD RAS "
                       "IFF LBM CUT GIF CUR WEBP AVIF HEIC HEIF JXL PAM QOI EXR HDR J2K J2C "
                       "JP2 PFM SGI RGB RGBA BW XPM XBM DDS CR2 CR3 NEF ARW DNG ORF RW2 RAF PEF")
            .split(u' ');
    EXPECT_EQ(dialog->ExtList(), expected);
    ASSERT_EQ(dialog->List1()->count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QListWidgetItem* item = dialog->List1()->item(i);
        EXPECT_EQ(item->text(), expected[i]);
        EXPECT_EQ(item->checkState(), Qt::Unchecked);
        EXPECT_EQ(item->data(Qt::UserRole).toInt(), -1) << expected[i].toStdString();
    }
}

TEST_F(FileAssTest, SelectButtonsAndUnhandledTypes) {
    OwnByOtherProgram(QStringLiteral("BMP"), QStringLiteral("Paint.Picture"));
    // A class without an open command does not open the extension.
    Write(QStringLiteral(".GIF"), QStringLiteral("NoCommand"));
    const auto dialog = Open();
    // 0 marks a type another program opens; GIF's class has no open command and stays at -1.
    EXPECT_EQ(Item(*dialog, QStringLiteral("BMP"))->data(Qt::UserRole).toInt(), 0);
    EXPECT_EQ(Item(*dialog, QStringLiteral("GIF"))->data(Qt::UserRole).toInt(), -1);

    // Command3 ticks every row, Command5 ticks only the rows with -1 and leaves BMP unticked, and
    // Command4 clears every row.
    dialog->Command3()->click();
    for (const QString& ext : dialog->ExtList()) {
        EXPECT_TRUE(Ticked(*dialog, ext));
    }
    dialog->Command5()->click();
    EXPECT_TRUE(Ticked(*dialog, QStringLiteral("PCX")));
    EXPECT_TRUE(Ticked(*dialog, QStringLiteral("GIF")));
    EXPECT_FALSE(Ticked(*dialog, QStringLiteral("BMP")));
    dialog->Command4()->click();
    for (const QString& ext : dialog->ExtList()) {
        EXPECT_FALSE(Ticked(*dialog, ext));
    }
}

// Programs of the desktop count as handlers: an installed entry listing the type, or a
// mimeapps.list default naming an installed entry (not one that is gone).
TEST_F(FileAssTest, TypesTheDesktopOpensAreNotUnhandled) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(data + QStringLiteral("/applications"));
    QDir().mkpath(config);
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // This entry lists image/png, so PNG counts as handled.
    write(data + QStringLiteral("/applications/other.desktop"),
          "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\nMimeType=image/png;\n");
    // This entry lists no type, but mimeapps.list names it as the default for GIF, which makes GIF
    // handled. BMP's default names an entry that does not exist, so BMP stays at -1.
    write(data + QStringLiteral("/applications/plain.desktop"),
          "[Desktop Entry]\nType=Application\nName=Plain\nExec=plain\n");
    write(config + QStringLiteral("/mimeapps.list"),
          "[Default Applications]\nimage/gif=plain.desktop\nimage/bmp=gone.desktop\n");
    const auto dialog = Open();
    EXPECT_EQ(Item(*dialog, QStringLiteral("PNG"))->data(Qt::UserRole).toInt(), 0);
    EXPECT_EQ(Item(*dialog, QStringLiteral("GIF"))->data(Qt::UserRole).toInt(), 0);
    EXPECT_EQ(Item(*dialog, QStringLiteral("BMP"))->data(Qt::UserRole).toInt(), -1);
    EXPECT_EQ(Item(*dialog, QStringLiteral("PCX"))->data(Qt::UserRole).toInt(), -1);
    dialog->Command5()->click();
    EXPECT_FALSE(Ticked(*dialog, QStringLiteral("PNG")));
    EXPECT_FALSE(Ticked(*dialog, QStringLiteral("GIF")));
    EXPECT_TRUE(Ticked(*dialog, QStringLiteral("BMP")));
    EXPECT_TRUE(Ticked(*dialog, QStringLiteral("PCX")));
}

TEST_F(FileAssTest, OkRegistersTheFourVerbsAndIcons) {
    auto dialog = Open();
    for (const char* ext : {"JPG", "JPEG", "JPE", "ICO", "GIF", "BMP", "PCX"}) {
        SetTicked(*dialog, QLatin1String(ext), true);
    }
    // A PerceivedType value written before OK is expected to be gone afterwards.
    Write(QStringLiteral(".PCX"), QStringLiteral("image"), QStringLiteral("PerceivedType"));
    dialog->Command2()->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // No message appeared; if one did, its texts are joined into the failure output.
    EXPECT_TRUE(dialogs.Calls().isEmpty()) << dialogs.MsgBoxTexts().join(u'|').toStdString();

    // The viewer's command quotes the program path and the file placeholder, e.g.
    // "<appFolder>orvview" --dde "%1".
    const QString viewer = u'"' + appFolder + QStringLiteral("orvview\" --dde \"%1\"");
    const QString cls = QStringLiteral("OrvViewImage.PCX");
    EXPECT_EQ(Read(QStringLiteral(".PCX")), cls);
    EXPECT_EQ(Read(QStringLiteral(".PCX"), QStringLiteral("PerceivedType")), QString());
    EXPECT_EQ(Read(QStringLiteral(".PCX"), kRestore), QString());
    EXPECT_EQ(Read(cls, QStringLiteral("EditFlags")), QStringLiteral("000"));
    EXPECT_TRUE(StoreFile().contains("\"AlwaysShowExt\"=sz:\"\\0\""));
    EXPECT_EQ(Read(cls + QStringLiteral("\\Shell")), QStringLiteral("Open"));
    // Both verbs get the same command and the same DDE keys, with an empty IfExec.
    for (const char* verb : {"Open", "OrvView (View)"}) {
        const QString key = cls + QStringLiteral("\\Shell\\") + QLatin1String(verb);
        EXPECT_EQ(Read(key + QStringLiteral("\\Command")), viewer);
        EXPECT_EQ(Read(key + QStringLiteral("\\ddeexec")), QStringLiteral("\"%1\""));
        EXPECT_EQ(Read(key + QStringLiteral("\\ddeexec\\Application")), QStringLiteral("Orv View"));
        EXPECT_EQ(Read(key + QStringLiteral("\\ddeexec\\Topic")), QStringLiteral("System"));
        EXPECT_EQ(Read(key + QStringLiteral("\\ddeexec\\IfExec")), QString());
    }
    EXPECT_EQ(Read(cls + QStringLiteral("\\Shell\\OrvView (Print)\\Command")),
              u'"' + appFolder + QStringLiteral("orvprintpicture\" \"%1\" /all"));
    EXPECT_EQ(Read(cls + QStringLiteral("\\Shell\\OrvView (Wallpaper Wizard)\\Command")),
              u'"' + appFolder + QStringLiteral("tapetra\" |file=%1|mode=dialog|"));
    // The print verb has a Command subkey and nothing else, so it carries no DDE keys.
    EXPECT_EQ(RegSubKeyNames(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\Shell\\OrvView (Print)")),
              QStringList{QStringLiteral("Command")});

    const QString icons = appFolder + QStringLiteral("icons/filetypes/");
    // The three JPEG spellings share one icon file, and ICO uses the %1 placeholder instead of an
    // icon file.
    const struct {
        const char* ext;
        QString icon;
    } icon[] = {{"JPG", icons + "2.ico"}, {"JPEG", icons + "2.ico"},
                {"JPE", icons + "2.ico"}, {"ICO", "%1"},
                {"GIF", icons + "4.ico"}, {"BMP", icons + "3.ico"},
                {"PCX", icons + "0.ico"}};
    for (const auto& c : icon) {
        EXPECT_EQ(Read(QStringLiteral("OrvViewImage.") + QLatin1String(c.ext) +
                       QStringLiteral("\\DefaultIcon")),
                  c.icon)
            << c.ext;
    }

    // Reopened, each row that was written shows ticked with 0 in its role, because this viewer's
    // own class now opens it; PNG, never ticked, stays unticked.
    dialog = Open();
    for (const char* ext : {"JPG", "JPEG", "JPE", "PCX"}) {
        EXPECT_TRUE(Ticked(*dialog, QLatin1String(ext))) << ext;
        EXPECT_EQ(Item(*dialog, QLatin1String(ext))->data(Qt::UserRole).toInt(), 0);
    }
    EXPECT_FALSE(Ticked(*dialog, QStringLiteral("PNG")));
}

TEST_F(FileAssTest, AnotherProgramsClassIsSavedAndRestored) {
    OwnByOtherProgram(QStringLiteral("PNG"), QStringLiteral("pngfile"));
    auto dialog = Open();
    EXPECT_FALSE(Ticked(*dialog, QStringLiteral("PNG")));
    SetTicked(*dialog, QStringLiteral("PNG"), true);
    dialog->Command2()->click();
    EXPECT_EQ(Read(QStringLiteral(".PNG")), QStringLiteral("OrvViewImage.PNG"));
    // The other program's class is kept under the restore name so that unticking can put it back.
    EXPECT_EQ(Read(QStringLiteral(".PNG"), kRestore), QStringLiteral("pngfile"));

    // A second OK with the row still ticked keeps the first backup.
    dialog = Open();
    EXPECT_TRUE(Ticked(*dialog, QStringLiteral("PNG")));
    dialog->Command2()->click();
    // The second OK keeps pngfile rather than recording this viewer's class as the backup.
    EXPECT_EQ(Read(QStringLiteral(".PNG"), kRestore), QStringLiteral("pngfile"));

    dialog = Open();
    SetTicked(*dialog, QStringLiteral("PNG"), false);
    dialog->Command2()->click();
    // Unticking puts pngfile back and clears the backup. The other program's command stays, and
    // this viewer's class is removed down to its section in the store file.
    EXPECT_EQ(Read(QStringLiteral(".PNG")), QStringLiteral("pngfile"));
    EXPECT_EQ(Read(QStringLiteral(".PNG"), kRestore), QString());
    EXPECT_EQ(Read(QStringLiteral("pngfile\\shell\\open\\command")),
              QStringLiteral("other \"%1\""));
    EXPECT_TRUE(RegSubKeyNames(HKEY_CLASSES_ROOT, QStringLiteral("OrvViewImage.PNG")).isEmpty());
    EXPECT_FALSE(StoreFile().contains("OrvViewImage.PNG]"));
}

// A row whose class is this viewer's but whose command points at another folder is starred and
// unticked.
TEST_F(FileAssTest, RowOfAnotherCopyIsStarredAndRewrittenOrUnregistered) {
    // PCX and TIF registered by a copy of the viewer in another folder; TIF had an owner before.
    for (const char* ext : {"PCX", "TIF"}) {
        const QString cls = QStringLiteral("OrvViewImage.") + QLatin1String(ext);
        Write(QStringLiteral(".") + QLatin1String(ext), cls);
        Write(cls + QStringLiteral("\\Shell\\Open\\Command"),
              QStringLiteral("\"/other/copy/orvview\" --dde \"%1\""));
    }
    Write(QStringLiteral(".TIF"), QStringLiteral("tiffile"), kRestore);
    auto dialog = Open();
    // The star is in the item's text only; ExtList keeps the bare name.
    EXPECT_EQ(Item(*dialog, QStringLiteral("PCX"))->text(), QStringLiteral("* PCX"));
    EXPECT_EQ(dialog->ExtList().at(Row(*dialog, QStringLiteral("PCX"))), QStringLiteral("PCX"));
    EXPECT_FALSE(Ticked(*dialog, QStringLiteral("PCX")));
    EXPECT_EQ(Item(*dialog, QStringLiteral("TIF"))->text(), QStringLiteral("* TIF"));

    // Ticked, PCX's commands move to this copy; TIF, left unticked, goes back to its owner.
    SetTicked(*dialog, QStringLiteral("PCX"), true);
    dialog->Command2()->click();
    EXPECT_EQ(Read(QStringLiteral("OrvViewImage.PCX\\Shell\\Open\\Command")),
              u'"' + appFolder + QStringLiteral("orvview\" --dde \"%1\""));
    // Left unticked, TIF gets its owner from the backup back, and the backup is cleared.
    EXPECT_EQ(Read(QStringLiteral(".TIF")), QStringLiteral("tiffile"));
    EXPECT_EQ(Read(QStringLiteral(".TIF"), kRestore), QString());

    dialog = Open();
    // After the rewrite the command points at this copy, so PCX shows without a star and ticked.
    EXPECT_EQ(Item(*dialog, QStringLiteral("PCX"))->text(), QStringLiteral("PCX"));
    EXPECT_TRUE(Ticked(*dialog, QStringLiteral("PCX")));
}

TEST_F(FileAssTest, CancelAndEscapeChangeNothing) {
    OwnByOtherProgram(QStringLiteral("PNG"), QStringLiteral("pngfile"));
    const QByteArray before = StoreFile();
    for (const bool escape : {false, true}) {
        const auto dialog = Open();
        dialog->Command3()->click();
        if (escape) {
            dialog->reject();
        } else {
            // Command1 is the cancel button; pressing it and reject() both leave the result
            // Rejected.
            dialog->Command1()->click();
        }
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(StoreFile(), before);
    }
    // Cancel writes no mimeapps.list either.
    EXPECT_FALSE(
        QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          QStringLiteral("/mimeapps.list")));
}

TEST_F(FileAssTest, StoreThatCannotBeWrittenKeepsTheDialogOpen) {
    // A key section followed by a line that is not a value.
    const QByteArray damaged = "[HKEY_CLASSES_ROOT\\.PNG]\nnot a value\n";
    QDir().mkpath(QFileInfo(RegistryFilePath()).path());
    QFile file(RegistryFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();

    const auto dialog = Open();
    dialog->Command3()->click();
    dialog->Command2()->click();
    // Exactly one exclamation message naming the store; the dialog stays unaccepted, keeps its
    // ticks, and the file is left byte for byte as it was.
    ASSERT_EQ(dialogs.Calls().size(), 1);
    EXPECT_TRUE(dialogs.Calls()[0].text.startsWith(
        QStringLiteral("The file associations could not be saved to ")));
    EXPECT_EQ(dialogs.Calls()[0].style, kMbExclamation);
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(Ticked(*dialog, QStringLiteral("PNG")));
    EXPECT_EQ(StoreFile(), damaged);
}

class FileAssMenuTest : public testing::ViewerTest {};

TEST_F(FileAssMenuTest, MenuEntryOpensTheDialogModally) {
    const auto window = Start(QString());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Menus().Action(QStringLiteral("mnuSetFileAss"))->isEnabled());
    QString shown;
    // A zero-delay timer posted before RunCommand fires inside the dialog's modal event loop. It
    // records the title and row count and cancels, so that RunCommand can return.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<FrmFileAss*>(QApplication::activeModalWidget())) {
            shown = dialog->windowTitle() + QString::number(dialog->List1()->count());
            dialog->Command1()->click();
        }
    });
    EXPECT_TRUE(window->RunCommand(QStringLiteral("mnuSetFileAss")));
    // The title followed by 59, the number of rows.
    EXPECT_EQ(shown, QStringLiteral("OrvView - File Associations59"));
}

TEST(AssociationIcons, AnInstalledCopyPointsIntoItsDataFolder) {
    // An installed bin/ holds no icons/; the icons lie in the data folder of its prefix.
    const QTemporaryDir prefix;
    const QString bin = prefix.filePath(QStringLiteral("bin")) + u'/';
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString icon = AssociationIcon(QStringLiteral("GIF"), bin);
    // For a bin folder without icons, the icon path goes through DataFolderOf, which lies under
    // the prefix's share/orvview.
    EXPECT_EQ(icon, DataFolderOf(bin) + QStringLiteral("icons/filetypes/4.ico"));
    EXPECT_TRUE(icon.startsWith(prefix.filePath(QStringLiteral("share/orvview/"))))
        << icon.toStdString();
}

} // namespace
} // namespace orv::viewer
