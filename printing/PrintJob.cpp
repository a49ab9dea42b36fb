/*
 * Keeps the list of print entries and turns the selected, loadable ones into printed pages. Check
 * loads an entry once, moving it from Unchecked to Loadable (with size and thumbnail) or to
 * Unloadable (with the error). PrintedEntries checks selected entries on demand and yields the
 * indices to print. PrintTo opens a painter on a configured QPrinter, gets the page count from
 * PageLayout and calls DrawPage for each page of each pass, reloading each picture as it is drawn.
 * Print adds the PDF route: it prints into a temporary file in the target's folder and renames it
 * over the target only after success.
 */
#include "printing/PrintJob.h"

#include "common/Paths.h"
#include "picturebox/document/PictureLoad.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace orv::printing {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// The permissions a new file gets from this process: read and write for all, less the umask.
QFileDevice::Permissions NewFilePermissions() {
    // umask can only be read by setting it, so it is set to 0 here and put back at once on the
    // next line.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QFileDevice::Permissions permissions;
    const std::pair<mode_t, QFileDevice::Permission> bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner}, {S_IWUSR, QFileDevice::WriteOwner},
        {S_IRGRP, QFileDevice::ReadGroup}, {S_IWGRP, QFileDevice::WriteGroup},
        {S_IROTH, QFileDevice::ReadOther}, {S_IWOTH, QFileDevice::WriteOther},
    };
    // Each read or write bit the mask does not clear is granted: a mask of 022 clears group and
    // other write, leaving owner read and write plus group and other read.
    for (const auto& [bit, permission] : bits) {
        if ((mask & bit) == 0) {
            permissions |= permission;
        }
    }
    return permissions;
}

} // namespace

PrintJob::PrintJob(const QStringList& files) {
    m_entries.reserve(files.size());
    for (const QString& file : files) {
        PrintEntry entry;
        entry.Path = file;
        m_entries.push_back(std::move(entry));
    }
    if (!m_entries.empty()) {
        m_entries.front().Selected = true;
    }
}

void PrintJob::SetSelected(int index, bool selected) {
    if (index >= 0 && index < static_cast<int>(m_entries.size())) {
        m_entries[index].Selected = selected;
    }
}

// Only an unchecked entry in range is loaded, so Check reads each file at most once however often
// it is called; both branches below leave the entry checked.
void PrintJob::Check(int index) {
    if (index < 0 || index >= static_cast<int>(m_entries.size()) ||
        m_entries[index].State != EntryState::Unchecked) {
        return;
    }
    PrintEntry& entry = m_entries[index];
    PictureDocument document;
    int32_t usedFormat = -1;
    // An empty path skips the loader and gets its own message; usedFormat is required by the
    // loader but not kept.
    if (!entry.Path.isEmpty() && LoadLikeControl(document, entry.Path, usedFormat)) {
        entry.State = EntryState::Loadable;
        entry.Size = document.Source().size();
        // KeepAspectRatio makes the longer side 64 pixels: an 800 x 600 picture gives a 64 x 48
        // thumbnail.
        entry.Thumbnail = document.Source().scaled(kThumbnailSide, kThumbnailSide,
                                                   Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        entry.State = EntryState::Unloadable;
        entry.Error =
            entry.Path.isEmpty() ? QStringLiteral("No file name") : document.LastErrorDescription();
    }
}

int PrintJob::CheckNext() {
    // Check moves the found entry out of Unchecked, so each call advances by one entry, and -1
    // comes once every entry has been checked.
    const auto next = std::find_if(m_entries.begin(), m_entries.end(), [](const PrintEntry& e) {
        return e.State == EntryState::Unchecked;
    });
    if (next == m_entries.end()) {
        return -1;
    }
    const int index = static_cast<int>(next - m_entries.begin());
    Check(index);
    return index;
}

// Not const because selected entries still unchecked are loaded here; an unselected entry is not
// loaded by this call.
std::vector<int> PrintJob::PrintedEntries() {
    std::vector<int> printed;
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
        if (m_entries[i].Selected) {
            Check(i);
            if (m_entries[i].State == EntryState::Loadable) {
                printed.push_back(i);
            }
        }
    }
    return printed;
}

void PrintJob::DrawPage(QPainter& painter, const QSizeF& area, int picturesPerPage,
                        const std::vector<int>& printed, int page) {
    // sizes runs parallel to printed, so a placement's PictureIndex indexes printed, which in turn
    // gives the entry index.
    std::vector<QSizeF> sizes;
    sizes.reserve(printed.size());
    for (const int index : printed) {
        sizes.emplace_back(m_entries[index].Size);
    }
    const PageLayout layout(area, picturesPerPage, kGapMm * kPointsPerMm);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Only this page's pictures are loaded, one at a time, each document released at the end of
    // its iteration.
    for (const Placement& placement : layout.PagePlacements(page, sizes)) {
        PrintEntry& entry = m_entries[printed[placement.PictureIndex]];
        PictureDocument document;
        int32_t usedFormat = -1;
        if (LoadLikeControl(document, entry.Path, usedFormat)) {
            painter.drawImage(placement.Target, document.Source());
        } else {
            // A file that loaded when checked but fails now is marked, so the next PrintedEntries
            // leaves it out and the pictures after it move up.
            entry.State = EntryState::Unloadable;
            entry.Error = document.LastErrorDescription();
        }
    }
}

bool PrintJob::ConfigurePrinter(QPrinter& printer, const PrintOptions& options, QString& error) {
    // An empty printer name means PDF output; a named printer is looked up first, so an unknown
    // name returns false before the printer is changed.
    if (options.PrinterName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(options.OutputFile);
    } else {
        if (QPrinterInfo::printerInfo(options.PrinterName).isNull()) {
            error = QStringLiteral("The printer \"%1\" is not available.").arg(options.PrinterName);
            return false;
        }
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(options.PrinterName);
    }
    printer.setDocName(QStringLiteral("Orv View pictures"));
    printer.setPageOrientation(options.Orientation);
    printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                           QPageLayout::Millimeter);
    // Copy counts below 1 are raised to 1.
    printer.setCopyCount(std::max(1, options.Copies));
    return true;
}

PrintResult PrintJob::Print(const PrintOptions& options) {
    PrintResult result;
    const bool toPdf = options.PrinterName.isEmpty();
    // Without a file name there is nowhere to write the PDF, so nothing is printed.
    if (toPdf && options.OutputFile.isEmpty()) {
        result.Error = QStringLiteral("Choose the PDF file to print into.");
        return result;
    }
    if (!toPdf) {
        QPrinter printer(QPrinter::HighResolution);
        if (!ConfigurePrinter(printer, options, result.Error)) {
            return result;
        }
        return PrintTo(printer, options);
    }

    const QString target = QFileInfo(options.OutputFile).absoluteFilePath();
    // The temporary file sits in the target's folder so that the final std::rename stays within
    // one file system and replaces the target in a single step.
    QTemporaryFile temp(FolderOfPath(target) + QStringLiteral(".orvprint-XXXXXX.pdf"));
    if (!temp.open()) {
        result.Error = QStringLiteral("The PDF file \"%1\" cannot be written: %2")
                           .arg(target, temp.errorString());
        return result;
    }
    // Only the name is needed: once closed, QPrinter writes the file by name, while the object
    // still removes it on any early return.
    temp.close();
    PrintOptions tempOptions = options;
    tempOptions.OutputFile = temp.fileName();
    QPrinter printer(QPrinter::HighResolution);
    // A PDF setup does not return false, so the result goes unchecked; options rather than
    // tempOptions goes to PrintTo so that error texts name the target file.
    ConfigurePrinter(printer, tempOptions, result.Error);
    result = PrintTo(printer, options);
    if (!result.Ok) {
        return result;
    }
    // The finished PDF gets the permissions of the file it replaces, or those a newly created file
    // would get, instead of the temporary file's.
    const bool existed = QFileInfo::exists(target);
    const QFileDevice::Permissions permissions =
        existed ? QFile::permissions(target) : NewFilePermissions();
    QFile::setPermissions(temp.fileName(), permissions);
    if (std::rename(PathToLocalName(temp.fileName()).constData(),
                    PathToLocalName(target).constData()) != 0) {
        // Resetting clears Ok and Pages, so a failed rename reports no pages printed.
        result = {};
        result.Error = QStringLiteral("The PDF file \"%1\" cannot be written.").arg(target);
        return result;
    }
    // After the rename the file lives on under the target name, so the temporary file object must
    // not try to remove it.
    temp.setAutoRemove(false);
    return result;
}

PrintResult PrintJob::PrintTo(QPrinter& printer, const PrintOptions& options) {
    PrintResult result;
    const std::vector<int> printed = PrintedEntries();
    if (printed.empty()) {
        result.Error = QStringLiteral("None of the selected files can be loaded as a picture.");
        return result;
    }
    QPainter painter;
    // A painter that cannot begin means the output could not be opened; the message names the PDF
    // file or the printer, whichever was chosen.
    if (!painter.begin(&printer)) {
        result.Error = options.PrinterName.isEmpty()
                           ? QStringLiteral("The PDF file \"%1\" cannot be written.")
                                 .arg(QFileInfo(options.OutputFile).absoluteFilePath())
                           : QStringLiteral("Printing on \"%1\" could not be started.")
                                 .arg(options.PrinterName);
        return result;
    }
    // The printable area is taken in points and the painter scaled by device dots per point, so
    // DrawPage works in points: at 600 dpi one point is about 8.33 dots.
    const QSizeF area = printer.pageLayout().paintRect(QPageLayout::Point).size();
    const double scale = printer.resolution() / 72.0;
    // With 4 pictures per page, 5 pictures need 2 pages; a printer without its own copies and 3
    // copies asked for gets 6 pages, and Pages reports 6.
    const int pages = PageLayout(area, options.PicturesPerPage, kGapMm * kPointsPerMm)
                          .PageCount(static_cast<int>(printed.size()));
    // A printer that cannot make the copies itself gets every page again, copy by copy.
    const int passes = printer.supportsMultipleCopies() ? 1 : std::max(1, options.Copies);
    for (int pass = 0; pass < passes; ++pass) {
        for (int page = 0; page < pages; ++page) {
            // begin already opened the first page, so newPage is called only before each later
            // one.
            if ((pass > 0 || page > 0) && !printer.newPage()) {
                painter.end();
                result.Error = QStringLiteral("The printer refused a new page.");
                return result;
            }
            // save and restore undo the scaling, so each page starts again from device units.
            painter.save();
            painter.scale(scale, scale);
            DrawPage(painter, area, options.PicturesPerPage, printed, page);
            painter.restore();
            ++result.Pages;
        }
    }
    // end completes the job; if it fails, no page counts as printed.
    if (!painter.end()) {
        result.Pages = 0;
        result.Error = QStringLiteral("The print job could not be completed.");
        return result;
    }
    result.Ok = true;
    return result;
}

} // namespace orv::printing
