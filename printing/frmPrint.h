#pragma once
// The print dialog: the list of files handed over (pictures that cannot be loaded are marked
// and skipped), the printer (a CUPS printer or a PDF file), copies, orientation and layout, a
// preview of the pages, and Print. The page work is done by PrintJob; this class holds the
// wiring. PrintNow is also the non-interactive path: it prints with the options set through
// SetOptions, without asking anything.

#include "printing/PrintJob.h"

#include <QDialog>
#include <QTimer>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPrinter;
class QPushButton;
class QSpinBox;

namespace orv::printing {

class frmPrint : public QDialog {
    Q_OBJECT

public:
    explicit frmPrint(const QStringList& files, QWidget* parent = nullptr);
    ~frmPrint() override;

    PrintJob& Job() { return m_job; }

    PrintOptions Options() const;
    // Shows options in the dialog's fields; a printer name the dialog does not list is added to
    // its list as it stands, so that printing reports it as unavailable.
    void SetOptions(const PrintOptions& options);
    // Selects or deselects an entry of the list, as a click on its check box does.
    void SetEntrySelected(int index, bool selected);

    // The preview: pages for the current selection and options, the page shown, its picture.
    int PreviewPageCount();
    int PreviewPage() const { return m_previewPage; }
    void SetPreviewPage(int page);
    const QImage& PreviewImage() const { return m_previewImage; }

    // Prints the selected pictures with the dialog's options.
    PrintResult PrintNow();

private:
    void BuildForm();
    void FillList();
    void UpdateItem(int index);
    // Selects or deselects an entry without drawing the preview again.
    void SelectEntry(int index, bool selected);
    void CheckNextEntry();
    void OptionsChanged();
    void RenderPreview();
    void BrowseOutputFile();
    void OnPrint();

    PrintJob m_job;
    std::unique_ptr<QPrinter> m_printer;
    QListWidget* m_list = nullptr;
    QComboBox* m_printerBox = nullptr;
    QLineEdit* m_outputFile = nullptr;
    QPushButton* m_browse = nullptr;
    QSpinBox* m_copies = nullptr;
    QComboBox* m_orientation = nullptr;
    QComboBox* m_layout = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_pageLabel = nullptr;
    QPushButton* m_previousPage = nullptr;
    QPushButton* m_nextPage = nullptr;
    QPushButton* m_print = nullptr;
    QTimer m_checkTimer;
    QImage m_previewImage;
    int m_previewPage = 0;
    bool m_updating = false;
};

} // namespace orv::printing
