// The window-free rules of the file commands.

#include "viewer/FileCommandRules.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv::viewer {
namespace {

TEST(FileCommandRules, SaveAsAppendsTheFilterExtensionAndNeverReplacesOne) {
    const struct {
        const char* typed;
        const char* saveExt;
        const char* saved;
    } cases[] = {
        {"/p/photo", "JPG", "/p/photo.JPG"},         {"/p/photo.jpg", "JPG", "/p/photo.jpg"},
        {"/p/photo.png", "JPG", "/p/photo.png.JPG"}, {"/p/PHOTO.JpG", "JPG", "/p/PHOTO.JpG"},
        {"/p/photojpg", "JPG", "/p/photojpg.JPG"},   {"/p/photo", "", "/p/photo"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithSaveExtension(QString::fromLatin1(c.typed), QString::fromLatin1(c.saveExt)),
                  QString::fromLatin1(c.saved))
            << c.typed;
    }
}

TEST(FileCommandRules, SelectionAfterADelete) {
    const struct {
        int16_t before;
        int16_t countAfter;
        int16_t selected;
    } cases[] = {
        {1, 2, 1},               // a middle picture: the next one takes its place
        {0, 2, 0},               // the first
        {2, 2, 1},               // the last: the one before it
        {0, 0, kNoPicturesLeft}, // the only one
        {5, 2, 0},               // the list shrank by more than one
        {-1, 3, kKeepSelection}, // nothing was selected
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IndexAfterDelete(c.before, c.countAfter), c.selected)
            << c.before << " of " << c.countAfter;
    }
}

TEST(FileCommandRules, ACopyOntoItselfIsFoundWhateverTheSpelling) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.png"));
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_EQ(CopyTargetIn(dir.path(), file), file);
    EXPECT_EQ(CopyTargetIn(dir.path() + QLatin1Char('/'), file), file);
    EXPECT_TRUE(IsCopyOntoItself(file, file));
    // Letter case names another file on this file system, whether or not it exists yet.
    const QString upper = dir.filePath(QStringLiteral("A.png"));
    EXPECT_FALSE(IsCopyOntoItself(upper, file));
    QFile(upper).open(QIODevice::WriteOnly);
    EXPECT_FALSE(IsCopyOntoItself(upper, file));
    EXPECT_TRUE(IsCopyOntoItself(dir.path() + QStringLiteral("/./a.png"), file));
    QFile::link(dir.path(), dir.path() + QStringLiteral("-link"));
    EXPECT_TRUE(IsCopyOntoItself(dir.path() + QStringLiteral("-link/a.png"), file));
    QFile::remove(dir.path() + QStringLiteral("-link"));
    EXPECT_FALSE(IsCopyOntoItself(dir.filePath(QStringLiteral("b.png")), file));
}

TEST(FileCommandRules, TheWallpaperArgumentFramesThePath) {
    EXPECT_EQ(WallpaperArgument(QStringLiteral("/my pics/a.jpg")),
              QStringLiteral("|file=/my pics/a.jpg|mode=dialog|"));
}

} // namespace
} // namespace orv::viewer
