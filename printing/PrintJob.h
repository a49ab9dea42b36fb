#pragma once
// What the print dialog prints, without any window: the ordered list of files with what is
// known about each (not yet checked, loadable with its size, or not loadable and why), which of
// them the user selected, and the printing of the selected pictures onto a printer or into a
// PDF file through the page layout. Pictures are loaded with the picture control's own loader
// when their page is drawn, so at most one page of pictures is held at a time.

#include "printing/PageLayout.h"

#include <QImage>
#include <QPageLayout>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;
class QPrinter;

namespace orv::printing {

enum class EntryState { Unchecked, Loadable, Unloadable };

struct PrintEntry {
    QString Path;
    EntryState State = EntryState::Unchecked;
    // The natural size of a loadable picture.
    QSize Size;
    // A small copy for the dialog's list (at most kThumbnailSide pixels a side).
    QImage Thumbnail;
    // Why the file cannot be loaded (the loader's error description).
    QString Error;
    bool Selected = false;
};

// Where and how to print.
struct PrintOptions {
    // The printer's name as Qt Print Support knows it; empty prints into OutputFile as PDF.
    QString PrinterName;
    QString OutputFile;
    int Copies = 1;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    // One of GridChoices().
    int PicturesPerPage = 1;
};

struct PrintResult {
    bool Ok = false;
    // Pages sent, all copies counted.
    int Pages = 0;
    // What went wrong, for the user.
    QString Error;
};

inline constexpr int kThumbnailSide = 64;
// The page margins and the space between the cells of a grid, in millimetres.
inline constexpr double kMarginMm = 10.0;
inline constexpr double kGapMm = 5.0;

class PrintJob {
public:
    // The files in the order given; the first one starts selected.
    explicit PrintJob(const QStringList& files);

    const std::vector<PrintEntry>& Entries() const { return m_entries; }
    void SetSelected(int index, bool selected);

    // Loads the entry (when not yet checked) to learn whether it can be printed.
    void Check(int index);
    // Checks the first entry not yet checked; its index, or -1 when all are checked.
    int CheckNext();

    // The entries that print: selected and loadable, in list order. Selected entries not yet
    // checked are checked first.
    std::vector<int> PrintedEntries();

    // Draws one page (from 0) for the given entries: painter's origin is the top-left corner
    // of the printable area, its units are points (1/72 inch), and area is the printable
    // area's size in points. A picture that no longer loads is marked and left blank.
    void DrawPage(QPainter& painter, const QSizeF& area, int picturesPerPage,
                  const std::vector<int>& printed, int page);

    // Sets up printer for options: the printer or the PDF file, orientation, margins. False
    // with error set when the printer is not known.
    static bool ConfigurePrinter(QPrinter& printer, const PrintOptions& options, QString& error);

    // Prints the selected loadable pictures with options. A PDF is written to a temporary file
    // beside the target and renamed over it only when complete, so a failed print leaves an
    // existing file as it was.
    PrintResult Print(const PrintOptions& options);

private:
    PrintResult PrintTo(QPrinter& printer, const PrintOptions& options);

    std::vector<PrintEntry> m_entries;
};

} // namespace orv::printing
