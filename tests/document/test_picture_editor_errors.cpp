// Refusals of the picture editor: each raises its error and leaves the source picture as it
// was.

#include "common/core/OrvError.h"
#include "picturebox/document/PictureEditor.h"
#include "tests/document/EditorFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace orv {
namespace {

using testing::FlatPicture;
using testing::Load;
using testing::RandomPicture;

// Writes the raw bytes to a file with the given name inside the temporary directory and returns
// its path. A failed open is only recorded with EXPECT_TRUE, so the test still runs on and also
// reports whatever the editor then does with the path.
QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& text) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

// Runs the edit, which must raise number, and checks that the picture is unchanged.
void ExpectRefused(const std::function<void(PictureEditor&)>& edit, int32_t number,
                   const std::string& description = {}) {
    // A random 5 by 4 picture becomes the document's source. The last comparison against this copy
    // is what shows that a refused edit left the document untouched.
    const Picture original = RandomPicture(5, 4);
    PictureDocument document;
    Load(document, original);
    PictureEditor editor(document);
    try {
        edit(editor);
        // Reached only when the edit returns normally. An exception other than OrvError is not
        // caught here and goes on to the test framework.
        ADD_FAILURE() << "no error raised";
    } catch (const OrvError& e) {
        EXPECT_EQ(e.Number(), number);
        // With the default empty description, only the error number is checked.
        if (!description.empty()) {
            EXPECT_EQ(e.Description(), description);
        }
    }
    // This comparison runs whether or not an error was raised, so an edit that fails to throw is
    // reported both as a failure and as any change it made.
    EXPECT_EQ(document.Source(), original);
}

TEST(PictureEditorErrors, LoadPaletteRefusesFilesItCannotLoad) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.pal"));
    // One path names a file that was never created. The other names a file that exists, but whose
    // text holds a value of 300 that LoadPalette does not accept. Both must give the same error.
    const QString badNumber = WriteFile(dir, "bad.pal", "title\r\n10 20 300\r\n");
    for (const QString& path : {missing, badNumber}) {
        SCOPED_TRACE(path.toStdString());
        // The expected description is built from the same path the lambda loads, so each loop pass
        // checks its own file name.
        ExpectRefused([&](PictureEditor& e) { e.LoadPalette(path); }, kErrUnableToLoadPalette,
                      "Unable to load palette (" + path.toStdString() + ")");
    }
}

TEST(PictureEditorErrors, LoadPaletteRefusesAPaletteWithoutEntries) {
    QTemporaryDir dir;
    // A palette text that declares a count of 0 is refused with a different number, invalid
    // procedure call, than an unreadable file. Its description is not checked.
    const QString empty = WriteFile(dir, "empty.pal", "JASC-PAL\r\n0100\r\n0\r\n");
    ExpectRefused([&](PictureEditor& e) { e.LoadPalette(empty); }, kErrInvalidProcedureCall);
}

TEST(PictureEditorErrors, EngineAndArgumentErrorsPropagate) {
    // Each axis of -50..50 holds 101 entries, which is the "kernel size 101" case. secondTooWide
    // is 3 entries on its first axis (-1..1) and 5 on its second (-2..2).
    FilterArray2D tooLarge(-50, 50, -50, 50);
    FilterArray2D secondTooWide(-1, 1, -2, 2);
    const std::vector<std::tuple<const char*, std::function<void(PictureEditor&)>, int32_t>> cases =
        {
            {"filter type 14", [](PictureEditor& e) { e.ApplyFilter(14); }, kErrInvalidFilterValue},
            {"filter type 0", [](PictureEditor& e) { e.ApplyFilter(0); }, kErrInvalidFilterValue},
            {"kernel size 101", [&](PictureEditor& e) { e.AddCustomFilter(tooLarge); },
             kErrInvalidFilterValue},
            {"second dimension wider than the kernel",
             [&](PictureEditor& e) { e.AddCustomFilter(secondTooWide); }, kErrSubscriptOutOfRange},
            {"resample to width 0", [](PictureEditor& e) { e.Resample(0, 4); },
             kErrInvalidProcedureCall},
            {"resample to a negative height", [](PictureEditor& e) { e.Resample(5, -1); },
             kErrInvalidProcedureCall},
            {"combine with a narrower second picture",
             [](PictureEditor& e) { e.CombinePictures(RandomPicture(5, 4), RandomPicture(4, 4)); },
             kErrInvalidProcedureCall},
            {"combine with a lower second picture",
             [](PictureEditor& e) {
                 // The first picture is 5 by 4 and the second is 9 wide but only 3 high. The third
                 // argument is passed as 3.
                 e.CombinePictures(RandomPicture(5, 4), RandomPicture(9, 3), 3);
             },
             kErrInvalidProcedureCall},
        };
    // Each case goes through ExpectRefused, which builds a fresh document and editor, so no case
    // sees another's state.
    for (const auto& [name, edit, number] : cases) {
        SCOPED_TRACE(name);
        ExpectRefused(edit, number);
    }
}

// The document here has no picture loaded. The misshapen kernel must be refused on its shape alone
// and leave the engine as eBlur set it.
TEST(PictureEditorErrors, AMisshapenKernelKeepsThePreviousOne) {
    PictureDocument document;
    PictureEditor editor(document);
    // Choosing eBlur first gives the engine a known kernel: the checks below expect size 3 with 1
    // at (1,1).
    editor.Engine().FilterType(eBlur);
    // A kernel of -1..1 by -1..3 is 3 by 5 entries, so the two axes differ.
    EXPECT_THROW(editor.AddCustomFilter(FilterArray2D(-1, 1, -1, 3)), OrvError);
    EXPECT_EQ(editor.Engine().FilterArraySize(), 3);
    EXPECT_EQ(editor.Engine().FilterValue(1, 1), 1);
}

TEST(PictureEditorErrors, APictureOfPaletteColoursComesBackUnchanged) {
    QTemporaryDir dir;
    // The palette holds only black and white, and the picture below uses only those two colours.
    // Loading it must succeed and leave every pixel as it was.
    const QString path = WriteFile(dir, "bw.pal", "2\r\n0 0 0\r\n255 255 255\r\n");
    Picture original = FlatPicture(4, 3, qRgb(0, 0, 0));
    original.setPixel(1, 1, qRgb(255, 255, 255));
    original.setPixel(3, 0, qRgb(255, 255, 255));
    PictureDocument document;
    Load(document, original);
    PictureEditor editor(document);
    EXPECT_TRUE(editor.LoadPalette(path));
    EXPECT_EQ(document.Source(), original);
}

} // namespace
} // namespace orv
