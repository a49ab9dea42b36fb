/*
 * Drives the print dialog: a list of the job's entries with checkboxes and thumbnails, the printer
 * and layout options, and a page preview, all working on one PrintJob. Entries after the first are
 * checked one per event loop turn by a zero-interval timer, and each result is shown through
 * UpdateItem. Every option change builds a QPrinter for the preview's paper and margins and
 * redraws the preview with PrintJob::DrawPage; selection changes redraw it too. m_updating keeps
 * the dialog's own list updates from being read as user clicks. OnPrint confirms replacing a PDF,
 * prints, and closes on success or reports the error and refreshes list and preview.
 */
#include "printing/frmPrint.h"

#include "common/DialogService.h"
#include "common/Files.h"
#include "common/Paths.h"
#include "common/ui/BusyPointer.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace orv::printing {

namespace {

// The preview's page fits a square of this many pixels.
constexpr int kPreviewSide = 320;

QString DefaultPdfPath(const QStringList& files) {
    const QString name = files.isEmpty() ? QString() : FileNameOfPath(files.front());
    QString base = NameWithoutExtension(name);
    if (base.isEmpty()) {
        base = name.isEmpty() ? QStringLiteral("pictures") : name;
    }
    return QDir::homePath() + QLatin1Char('/') + base + QStringLiteral(".pdf");
}

} // namespace

frmPrint::frmPrint(const QStringList& files, QWidget* parent)
    : QDialog(parent), m_job(files), m_printer(std::make_unique<QPrinter>()) {
    setWindowTitle(QStringLiteral("Print Pictures"));
    // BuildForm must run first because FillList, the output file and OptionsChanged all use its
    // widgets; OptionsChanged then draws the first preview.
    BuildForm();
    FillList();
    m_outputFile->setText(DefaultPdfPath(files));
    OptionsChanged();
    // The other entries are checked from the event loop, one a turn, so the dialog answers
    // while a long list is read.
    m_checkTimer.setInterval(0);
    connect(&m_checkTimer, &QTimer::timeout, this, &frmPrint::CheckNextEntry);
    m_checkTimer.start();
}

frmPrint::~frmPrint() = default;

void frmPrint::BuildForm() {
    m_list = new QListWidget(this);
    m_list->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    m_list->setMinimumWidth(280);
    auto* selectAll = new QPushButton(QStringLiteral("Select &all"), this);
    auto* selectNone = new QPushButton(QStringLiteral("Select &none"), this);
    // Selects entry by entry without redrawing, then draws the preview once at the end.
    connect(selectAll, &QPushButton::clicked, this, [this] {
        // Every entry not yet checked is loaded now, which takes a while in a large folder.
        const BusyPointer busy(this);
        for (int i = 0; i < m_list->count(); ++i) {
            SelectEntry(i, true);
        }
        RenderPreview();
    });
    connect(selectNone, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < m_list->count(); ++i) {
            SelectEntry(i, false);
        }
        RenderPreview();
    });
    // UpdateItem changes text, flags and check state, which emit itemChanged; m_updating makes
    // those echoes be ignored, so only user clicks change the selection.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_updating) {
            SetEntrySelected(m_list->row(item), item->checkState() == Qt::Checked);
        }
    });

    m_printerBox = new QComboBox(this);
    // The PDF item carries an empty string, which Options turns into an empty PrinterName, the PDF
    // route in PrintJob.
    m_printerBox->addItem(QStringLiteral("PDF file"), QString());
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    for (const QString& name : printers) {
        m_printerBox->addItem(name, name);
    }
    const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
    if (!defaultPrinter.isEmpty()) {
        // A default printer missing from the list gives findData -1, raised to 0, the PDF item.
        m_printerBox->setCurrentIndex(std::max(0, m_printerBox->findData(defaultPrinter)));
    }
    m_outputFile = new QLineEdit(this);
    m_browse = new QPushButton(QStringLiteral("&Browse..."), this);
    connect(m_browse, &QPushButton::clicked, this, &frmPrint::BrowseOutputFile);
    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(m_outputFile);
    outputRow->addWidget(m_browse);
    m_copies = new QSpinBox(this);
    m_copies->setRange(1, 999);
    m_orientation = new QComboBox(this);
    m_orientation->addItem(QStringLiteral("Portrait"), QPageLayout::Portrait);
    m_orientation->addItem(QStringLiteral("Landscape"), QPageLayout::Landscape);
    m_layout = new QComboBox(this);
    // Each item's data is its pictures-per-page count, read back by Options.
    for (const GridChoice& choice : GridChoices()) {
        m_layout->addItem(GridChoiceText(choice), choice.PicturesPerPage);
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Printer:"), m_printerBox);
    form->addRow(QStringLiteral("PDF file:"), outputRow);
    form->addRow(QStringLiteral("&Copies:"), m_copies);
    form->addRow(QStringLiteral("&Orientation:"), m_orientation);
    form->addRow(QStringLiteral("&Layout:"), m_layout);

    m_preview = new QLabel(this);
    m_preview->setMinimumSize(kPreviewSide, kPreviewSide);
    m_preview->setAlignment(Qt::AlignCenter);
    m_pageLabel = new QLabel(this);
    m_previousPage = new QPushButton(QStringLiteral("<"), this);
    m_nextPage = new QPushButton(QStringLiteral(">"), this);
    connect(m_previousPage, &QPushButton::clicked, this,
            [this] { SetPreviewPage(m_previewPage - 1); });
    connect(m_nextPage, &QPushButton::clicked, this, [this] { SetPreviewPage(m_previewPage + 1); });
    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(m_previousPage);
    pageRow->addWidget(m_pageLabel, 1, Qt::AlignCenter);
    pageRow->addWidget(m_nextPage);

    m_print = new QPushButton(QStringLiteral("&Print"), this);
    m_print->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(m_print, &QPushButton::clicked, this, &frmPrint::OnPrint);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(m_list, 1);
    auto* selectRow = new QHBoxLayout;
    selectRow->addWidget(selectAll);
    selectRow->addWidget(selectNone);
    listColumn->addLayout(selectRow);
    auto* optionColumn = new QVBoxLayout;
    optionColumn->addLayout(form);
    optionColumn->addWidget(m_preview, 1);
    optionColumn->addLayout(pageRow);
    auto* columns = new QHBoxLayout;
    columns->addLayout(listColumn, 1);
    columns->addLayout(optionColumn);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_print);
    buttons->addWidget(cancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(columns, 1);
    top->addLayout(buttons);

    // Connected only after every widget exists, so adding items and presetting the printer above
    // do not call OptionsChanged while m_outputFile and the other boxes are still null.
    connect(m_printerBox, &QComboBox::currentIndexChanged, this, &frmPrint::OptionsChanged);
    connect(m_copies, &QSpinBox::valueChanged, this, &frmPrint::OptionsChanged);
    connect(m_orientation, &QComboBox::currentIndexChanged, this, &frmPrint::OptionsChanged);
    connect(m_layout, &QComboBox::currentIndexChanged, this, &frmPrint::OptionsChanged);
}

void frmPrint::FillList() {
    // m_updating is set while items are created, as for every other change the dialog makes to the
    // list.
    m_updating = true;
    for (const PrintEntry& entry : m_job.Entries()) {
        auto* item = new QListWidgetItem(m_list);
        item->setToolTip(entry.Path);
    }
    m_updating = false;
    // The first entry is selected; knowing at once whether it loads lets the preview show it.
    m_job.Check(0);
    for (int i = 0; i < m_list->count(); ++i) {
        UpdateItem(i);
    }
}

void frmPrint::UpdateItem(int index) {
    QListWidgetItem* item = m_list->item(index);
    if (item == nullptr) {
        return;
    }
    const PrintEntry& entry = m_job.Entries()[index];
    m_updating = true;
    QString text = FileNameOfPath(entry.Path);
    if (text.isEmpty()) {
        text = QStringLiteral("(no file name)");
    }
    // Unchecked and loadable entries can be ticked; an unloadable one loses ItemIsEnabled and
    // ItemIsUserCheckable, so it cannot be ticked.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    switch (entry.State) {
    case EntryState::Unchecked:
        break;
    case EntryState::Loadable:
        text += QStringLiteral("\n%1 x %2").arg(entry.Size.width()).arg(entry.Size.height());
        item->setIcon(QIcon(QPixmap::fromImage(entry.Thumbnail)));
        break;
    case EntryState::Unloadable:
        text += QStringLiteral("\ncannot be loaded: ") + entry.Error;
        flags = Qt::ItemIsSelectable;
        break;
    }
    item->setText(text);
    item->setFlags(flags);
    // An unloadable entry shows unticked even while its Selected flag stays set; PrintedEntries
    // leaves it out either way.
    item->setCheckState(entry.Selected && entry.State != EntryState::Unloadable ? Qt::Checked
                                                                                : Qt::Unchecked);
    m_updating = false;
}

void frmPrint::CheckNextEntry() {
    const int index = m_job.CheckNext();
    // CheckNext returns -1 once every entry has been checked, so the timer stops for good.
    if (index < 0) {
        m_checkTimer.stop();
        return;
    }
    UpdateItem(index);
}

// For a single change: select, then redraw the preview; the bulk buttons call SelectEntry directly
// and redraw once.
void frmPrint::SetEntrySelected(int index, bool selected) {
    SelectEntry(index, selected);
    RenderPreview();
}

void frmPrint::SelectEntry(int index, bool selected) {
    if (index < 0 || index >= static_cast<int>(m_job.Entries().size())) {
        return;
    }
    m_job.SetSelected(index, selected);
    // Selecting loads an unchecked entry at once, so its row and the preview show whether it
    // prints; deselecting loads nothing.
    if (selected) {
        m_job.Check(index);
    }
    UpdateItem(index);
}

PrintOptions frmPrint::Options() const {
    PrintOptions options;
    options.PrinterName = m_printerBox->currentData().toString();
    options.OutputFile = m_outputFile->text().trimmed();
    options.Copies = m_copies->value();
    // The orientation box stores the enum as its int value, cast back here.
    options.Orientation =
        static_cast<QPageLayout::Orientation>(m_orientation->currentData().toInt());
    options.PicturesPerPage = m_layout->currentData().toInt();
    return options;
}

void frmPrint::SetOptions(const PrintOptions& options) {
    // A printer name not in the box is added as an item so it can be selected; the empty name
    // finds the PDF item.
    int printer = m_printerBox->findData(options.PrinterName);
    if (printer < 0) {
        m_printerBox->addItem(options.PrinterName, options.PrinterName);
        printer = m_printerBox->count() - 1;
    }
    // Signals stay blocked while the boxes are set, so OptionsChanged runs once at the end with
    // the complete options instead of once per box.
    const QSignalBlocker blockPrinter(m_printerBox);
    const QSignalBlocker blockCopies(m_copies);
    const QSignalBlocker blockOrientation(m_orientation);
    const QSignalBlocker blockLayout(m_layout);
    m_printerBox->setCurrentIndex(printer);
    m_outputFile->setText(options.OutputFile);
    m_copies->setValue(options.Copies);
    // A value not offered falls back to the first item: Portrait, or the first grid choice.
    m_orientation->setCurrentIndex(std::max(0, m_orientation->findData(options.Orientation)));
    m_layout->setCurrentIndex(std::max(0, m_layout->findData(options.PicturesPerPage)));
    OptionsChanged();
}

void frmPrint::OptionsChanged() {
    const PrintOptions options = Options();
    const bool toPdf = options.PrinterName.isEmpty();
    // The file field and Browse are enabled only for PDF output.
    m_outputFile->setEnabled(toPdf);
    m_browse->setEnabled(toPdf);
    // The preview takes the paper and margins of the chosen printer; an unknown printer keeps
    // those of the last one that could be set up.
    auto printer = std::make_unique<QPrinter>();
    QString error;
    if (PrintJob::ConfigurePrinter(*printer, options, error)) {
        m_printer = std::move(printer);
    }
    RenderPreview();
}

int frmPrint::PreviewPageCount() {
    const QSizeF area = m_printer->pageLayout().paintRect(QPageLayout::Point).size();
    const PageLayout layout(area, Options().PicturesPerPage, 0);
    // PrintedEntries loads any selected entry still unchecked before the pages are counted.
    return layout.PageCount(static_cast<int>(m_job.PrintedEntries().size()));
}

// Any number is accepted here; RenderPreview clamps it into range.
void frmPrint::SetPreviewPage(int page) {
    m_previewPage = page;
    RenderPreview();
}

void frmPrint::RenderPreview() {
    const std::vector<int> printed = m_job.PrintedEntries();
    const int pages = PreviewPageCount();
    // Keeps the page in range after selection or layout changes: with 3 pages, page 5 becomes 2,
    // and with none it becomes 0.
    m_previewPage = std::clamp(m_previewPage, 0, std::max(0, pages - 1));
    // Print is enabled only when at least one entry prints.
    m_print->setEnabled(!printed.empty());
    m_previousPage->setEnabled(m_previewPage > 0);
    m_nextPage->setEnabled(m_previewPage + 1 < pages);
    m_pageLabel->setText(pages == 0
                             ? QStringLiteral("Nothing to print")
                             : QStringLiteral("Page %1 of %2").arg(m_previewPage + 1).arg(pages));

    const QPageLayout page = m_printer->pageLayout();
    const QSizeF paper = page.fullRect(QPageLayout::Point).size();
    const QRectF paint = page.paintRect(QPageLayout::Point);
    // The paper's longer side fills the preview square: for a portrait sheet of 595 x 842 points
    // the scale is 320 / 842, about 0.38, giving an image of about 226 x 320 pixels.
    const double scale = kPreviewSide / std::max(paper.width(), paper.height());
    m_previewImage = QImage((paper * scale).toSize(), QImage::Format_RGB32);
    m_previewImage.fill(Qt::white);
    if (pages > 0) {
        QPainter painter(&m_previewImage);
        painter.scale(scale, scale);
        // Moving the origin to the printable area's corner meets DrawPage's contract of points
        // from that corner, so the margins show as a white border.
        painter.translate(paint.topLeft());
        // DrawPage may mark a picture unloadable here; the list shows it only after that row's
        // next UpdateItem.
        m_job.DrawPage(painter, paint.size(), Options().PicturesPerPage, printed, m_previewPage);
    }
    m_preview->setPixmap(QPixmap::fromImage(m_previewImage));
}

void frmPrint::BrowseOutputFile() {
    int32_t filterIndex = 1;
    const QString current = m_outputFile->text().trimmed();
    const QString chosen =
        FileDialog(QStringLiteral("PDF files|*.pdf"), this, FolderOfPath(current),
                   QStringLiteral("Print to PDF file"), kOfnOverwritePrompt, true, filterIndex,
                   FileNameOfPath(current));
    // An empty result leaves the field unchanged.
    if (!chosen.isEmpty()) {
        m_outputFile->setText(chosen);
    }
}

PrintResult frmPrint::PrintNow() {
    return m_job.Print(Options());
}

void frmPrint::OnPrint() {
    const PrintOptions options = Options();
    // Only PDF output can replace a file, so only then is the user asked; any answer but Yes stops
    // without printing.
    if (options.PrinterName.isEmpty() && FileExistsCheck(options.OutputFile) &&
        MsgBox(QStringLiteral("The file \"%1\" already exists.\r\nDo you want to replace it?")
                   .arg(options.OutputFile),
               kMbYesNo | kMbExclamation) != kIdYes) {
        return;
    }
    // BusyPointer lives only inside the lambda, so the pointer is back to normal before any
    // message box.
    const PrintResult result = [this] {
        const BusyPointer busy(this);
        return PrintNow();
    }();
    if (result.Ok) {
        accept();
        return;
    }
    MsgBox(result.Error, kMbExclamation);
    // Pictures found unloadable while printing are shown as such.
    for (int i = 0; i < m_list->count(); ++i) {
        UpdateItem(i);
    }
    // Printing can mark entries unloadable, which changes the pages, so the preview is redrawn as
    // well.
    RenderPreview();
}

} // namespace orv::printing
