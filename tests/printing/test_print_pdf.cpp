// Printing for real: pictures made here go through the print dialog's non-interactive path into
// a PDF file, whose pages pdftoppm renders back so that the pictures can be found where the
// layout puts them. Also the list the dialog shows, and failures that must leave files alone.

#include "common/core/OrvError.h"
#include "common/testing/ScriptedDialogService.h"
#include "printing/PrintService.h"
#include "printing/frmPrint.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv::printing {
namespace {

// Rendering at 36 dots per inch keeps pages small enough to scan pixel by pixel; a length in
// millimetres becomes mm / 25.4 * 36 pixels.
constexpr int kRenderDpi = 36;

// The temporary folder holds the input pictures, the output PDF and the rendered pages, and is
// removed with the fixture.
class PrintPdf : public ::testing::Test {
protected:
    // Writes a width x height picture of one colour; returns its path.
    QString AddPicture(const QString& name, int width, int height, QRgb colour) {
        // An opaque format with one fill colour lets the rendered page be searched for that colour
        // alone.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Writes raw bytes, used for content that is not a picture and for output files whose content
    // must survive a failed print; the QFile closes when it goes out of scope, so the bytes are on
    // disk before the path is used.
    QString AddFile(const QString& name, const QByteArray& content) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // The pages of a PDF file rendered at kRenderDpi, in order.
    std::vector<QImage> RenderPages(const QString& pdf) {
        const QString prefix = dir.filePath(QStringLiteral("page"));
        QProcess process;
        // pdftoppm writes one PNG per page, named from the prefix with the page number appended.
        process.start(QStringLiteral(ORV_PDFTOPPM),
                      {QStringLiteral("-r"), QString::number(kRenderDpi), QStringLiteral("-png"),
                       pdf, prefix});
        // Waits up to 60 seconds; a hung renderer fails the test instead of blocking it.
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        std::vector<QImage> pages;
        const QStringList names =
            QDir(dir.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            // Converting to RGB32 makes pixel() return plain colours whatever format the PNG was
            // saved in.
            pages.emplace_back(QImage(dir.filePath(name)).convertToFormat(QImage::Format_RGB32));
        }
        return pages;
    }

    QTemporaryDir dir;
};

// The printable area of a rendered page, in its pixels.
QRectF PrintableArea(const QImage& page) {
    // Assumes the same margin on all four sides, turned from millimetres into rendered pixels.
    const double margin = kMarginMm / 25.4 * kRenderDpi;
    return QRectF(margin, margin, page.width() - 2 * margin, page.height() - 2 * margin);
}

// The bounding box of the pixels near colour.
QRect BoxOf(const QImage& page, QRgb colour) {
    // A default QRect is null, and uniting it with a pixel's 1 x 1 rectangle gives that rectangle,
    // so the box grows from the first match; no match leaves it empty.
    QRect box;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            // A tolerance of 40 per channel allows for the smoothing and colour conversion of
            // rendering.
            if (std::abs(qRed(p) - qRed(colour)) < 40 &&
                std::abs(qGreen(p) - qGreen(colour)) < 40 &&
                std::abs(qBlue(p) - qBlue(colour)) < 40) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// Same tolerance as BoxOf, for testing a single pixel.
bool Near(QRgb p, QRgb colour) {
    return std::abs(qRed(p) - qRed(colour)) < 40 && std::abs(qGreen(p) - qGreen(colour)) < 40 &&
           std::abs(qBlue(p) - qBlue(colour)) < 40;
}

TEST_F(PrintPdf, OnePicturePerPageFittedAndCentredUnloadableSkipped) {
    const QString red = AddPicture(QStringLiteral("red.png"), 200, 100, qRgb(255, 0, 0));
    const QString bad = AddFile(QStringLiteral("bad.png"), "not a picture");
    const QString green = AddPicture(QStringLiteral("green.bmp"), 100, 200, qRgb(0, 255, 0));
    frmPrint dialog({red, bad, green});
    // Only the first entry starts selected, so each one is selected here; selecting also settles
    // the unloadable state checked next.
    for (int i = 0; i < 3; ++i) {
        dialog.SetEntrySelected(i, true);
    }
    EXPECT_EQ(dialog.Job().Entries()[1].State, EntryState::Unloadable);
    EXPECT_FALSE(dialog.Job().Entries()[1].Error.isEmpty());
    // One picture a page by default, and the unloadable file adds no page, so three files give two
    // pages.
    EXPECT_EQ(dialog.PreviewPageCount(), 2);

    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    PrintOptions options;
    options.OutputFile = pdf;
    dialog.SetOptions(options);
    const PrintResult result = dialog.PrintNow();
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_EQ(result.Pages, 2);

    const std::vector<QImage> pages = RenderPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    const QImage& first = pages[0];
    // Taller than wide: the default orientation is portrait.
    ASSERT_LT(first.width(), first.height());
    const QRectF area = PrintableArea(first);
    // The wide picture fills the printable width and sits in the middle of the page.
    const QRect redBox = BoxOf(first, qRgb(255, 0, 0));
    // Allows 3 pixels of rounding at 36 dots per inch, while the 2:1 ratio below shows the picture
    // was not stretched.
    EXPECT_NEAR(redBox.width(), area.width(), 3);
    EXPECT_NEAR(double(redBox.width()) / redBox.height(), 2.0, 0.1);
    EXPECT_NEAR(redBox.center().x(), area.center().x(), 2);
    EXPECT_NEAR(redBox.center().y(), area.center().y(), 2);
    // Absence of green on the first page shows the second picture went to its own page.
    EXPECT_TRUE(BoxOf(first, qRgb(0, 255, 0)).isEmpty());
    // The tall one fills the printable height.
    const QRect greenBox = BoxOf(pages[1], qRgb(0, 255, 0));
    EXPECT_NEAR(greenBox.height(), area.height(), 3);
    EXPECT_NEAR(double(greenBox.height()) / greenBox.width(), 2.0, 0.1);
    EXPECT_NEAR(greenBox.center().x(), area.center().x(), 2);
}

// Seven pictures of differing widths at six a page need two pages, and two copies give four, with
// the whole set repeated in order.
TEST_F(PrintPdf, GridOnLandscapePagesInListOrderWithCopies) {
    const QRgb colours[] = {qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(0, 0, 255),
                            qRgb(255, 255, 0), qRgb(255, 0, 255), qRgb(0, 255, 255),
                            qRgb(0, 0, 0)};
    QStringList files;
    for (int i = 0; i < 7; ++i) {
        files << AddPicture(QStringLiteral("p%1.png").arg(i), 30 + 10 * i, 40, colours[i]);
    }
    frmPrint dialog(files);
    for (int i = 0; i < 7; ++i) {
        dialog.SetEntrySelected(i, true);
    }
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    PrintOptions options;
    options.OutputFile = pdf;
    options.Orientation = QPageLayout::Landscape;
    options.PicturesPerPage = 6;
    options.Copies = 2;
    dialog.SetOptions(options);
    const PrintResult result = dialog.PrintNow();
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_EQ(result.Pages, 4);

    const std::vector<QImage> pages = RenderPages(pdf);
    ASSERT_EQ(pages.size(), 4u);
    ASSERT_GT(pages[0].width(), pages[0].height());
    // Landscape, six a page: three columns, two rows. Each picture covers its cell's centre.
    const QRectF area = PrintableArea(pages[0]);
    // Three columns share the width with two gaps and two rows share the height with one gap, as
    // PageLayout divides its cells.
    const double gap = kGapMm / 25.4 * kRenderDpi;
    const double cellWidth = (area.width() - 2 * gap) / 3;
    const double cellHeight = (area.height() - gap) / 2;
    // Slot 0 to 5 maps to column slot % 3 and row slot / 3; a fitted, centred picture always
    // covers its cell's centre whatever its shape.
    const auto cellCentre = [&](int slot) {
        return QPoint(int(area.left() + (slot % 3) * (cellWidth + gap) + cellWidth / 2),
                      int(area.top() + (slot / 3) * (cellHeight + gap) + cellHeight / 2));
    };
    for (int copy = 0; copy < 2; ++copy) {
        // Pages come as 1, 2, 1, 2, so page copy * 2 is each copy's first page.
        const QImage& first = pages[copy * 2];
        const QImage& second = pages[copy * 2 + 1];
        for (int slot = 0; slot < 6; ++slot) {
            EXPECT_TRUE(Near(first.pixel(cellCentre(slot)), colours[slot]))
                << "copy " << copy << " slot " << slot;
        }
        // The seventh picture opens the second page, and the next cell stays white paper.
        EXPECT_TRUE(Near(second.pixel(cellCentre(0)), colours[6])) << copy;
        EXPECT_TRUE(Near(second.pixel(cellCentre(1)), qRgb(255, 255, 255))) << copy;
    }
}

TEST_F(PrintPdf, TheDialogListsFilesFirstSelectedAndPreviewsIt) {
    const QString blue = AddPicture(QStringLiteral("blue.png"), 40, 20, qRgb(0, 0, 255));
    const QString missing = dir.filePath(QStringLiteral("missing.png"));
    const QString red = AddPicture(QStringLiteral("red.png"), 40, 20, qRgb(255, 0, 0));
    frmPrint dialog({blue, missing, red, blue});
    // Entries keep the list's order and duplicates; only the first is loaded and selected at once,
    // so its size is known immediately.
    const auto& entries = dialog.Job().Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(entries[0].Selected);
    EXPECT_EQ(entries[0].State, EntryState::Loadable);
    EXPECT_EQ(entries[0].Size, QSize(40, 20));
    for (int i = 1; i < 4; ++i) {
        EXPECT_FALSE(entries[i].Selected) << i;
    }
    // Calling CheckNext until it returns a negative value checks every remaining entry, so the
    // states below are settled.
    while (dialog.Job().CheckNext() >= 0) {
    }
    EXPECT_EQ(entries[1].State, EntryState::Unloadable);
    EXPECT_EQ(entries[2].State, EntryState::Loadable);
    EXPECT_EQ(dialog.PreviewPageCount(), 1);
    // The preview draws only selected pictures: the blue one shows and the unselected red one does
    // not.
    EXPECT_FALSE(BoxOf(dialog.PreviewImage(), qRgb(0, 0, 255)).isEmpty());
    EXPECT_TRUE(BoxOf(dialog.PreviewImage(), qRgb(255, 0, 0)).isEmpty());
    // Selecting the missing file adds nothing to print.
    dialog.SetEntrySelected(1, true);
    EXPECT_EQ(dialog.PreviewPageCount(), 1);
    dialog.SetEntrySelected(2, true);
    // Selecting the red picture, which loads, adds the second page.
    EXPECT_EQ(dialog.PreviewPageCount(), 2);
}

TEST_F(PrintPdf, FailuresReportAnErrorAndLeaveAnExistingFileAlone) {
    const QString red = AddPicture(QStringLiteral("red.png"), 20, 10, qRgb(255, 0, 0));
    const QString pdf = AddFile(QStringLiteral("keep.pdf"), "previous content");
    frmPrint dialog({red});
    PrintOptions options;
    options.OutputFile = pdf;

    // Nothing selected: nothing printed, the file stays.
    dialog.SetEntrySelected(0, false);
    dialog.SetOptions(options);
    PrintResult result = dialog.PrintNow();
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Error.isEmpty());

    // An unknown printer.
    dialog.SetEntrySelected(0, true);
    options.PrinterName = QStringLiteral("no such printer");
    dialog.SetOptions(options);
    result = dialog.PrintNow();
    EXPECT_FALSE(result.Ok);
    // The error text names the printer that was asked for.
    EXPECT_TRUE(result.Error.contains(QStringLiteral("no such printer")));

    // A folder that does not exist.
    options.PrinterName.clear();
    // The output's folder is missing, so the PDF cannot be created there.
    options.OutputFile = dir.filePath(QStringLiteral("nowhere/out.pdf"));
    dialog.SetOptions(options);
    result = dialog.PrintNow();
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Error.isEmpty());

    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("previous content"));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // Printing over the file replaces it with a PDF.
    options.OutputFile = pdf;
    dialog.SetOptions(options);
    // With a valid path again, a successful print replaces the old content with the PDF header.
    result = dialog.PrintNow();
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    kept.close();
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().startsWith("%PDF"));
}

TEST_F(PrintPdf, ThePrintButtonAsksBeforeReplacingAFile) {
    ScriptedDialogService dialogs;
    const QString red = AddPicture(QStringLiteral("red.png"), 20, 10, qRgb(255, 0, 0));
    const QString pdf = AddFile(QStringLiteral("keep.pdf"), "previous content");
    frmPrint dialog({red});
    PrintOptions options;
    options.OutputFile = pdf;
    dialog.SetOptions(options);
    QPushButton* print = nullptr;
    // The button is found by its text, which includes the ampersand of its keyboard shortcut.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("&Print")) {
            print = button;
        }
    }
    ASSERT_NE(print, nullptr);

    // The answer is queued before the click, since the scripted service answers the confirmation
    // from its queue.
    dialogs.QueueMsgBoxAnswer(kIdNo);
    print->click();
    ASSERT_EQ(dialogs.Calls().size(), 1);
    EXPECT_EQ(dialogs.Calls()[0].style, kMbYesNo | kMbExclamation);
    // Answering No keeps the dialog open and the file unchanged.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("previous content"));
    file.close();

    // Answering Yes prints, closes the dialog as accepted and overwrites the file.
    dialogs.QueueMsgBoxAnswer(kIdYes);
    print->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
}

TEST_F(PrintPdf, TheDialogIsRefusedWhenNoFileOfTheListExists) {
    for (const QStringList& files :
         {QStringList{QString()}, QStringList{dir.filePath(QStringLiteral("gone.png"))}}) {
        try {
            ShowPrintDialog(files, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const OrvError& error) {
            EXPECT_EQ(error.Number(), kErrNothingToPrint);
        }
    }
    // With no other service installed, printing is reported as available.
    EXPECT_TRUE(PrintingAvailable());
}

} // namespace
} // namespace orv::printing
