/*
 * Shows the association rows as a checkable list and writes the ticks back. Form_Load fills the
 * list from ReadAssociationRows and stores each row's extension in m_extList at the same index,
 * because an item's text may carry "* ". UpdateAssociations rebuilds rows from the list and
 * m_extList by that shared index. OK commits all changes as one registry batch, then refreshes the
 * shell icons and the desktop's associations. The three selection buttons only change ticks.
 */
#include "viewer/dialogs/FrmFileAss.h"

#include "common/DialogService.h"
#include "common/Registry.h"
#include "viewer/desktop/DesktopAssociations.h"
#include "viewer/dialogs/FileAssociations.h"
#include "viewer/dialogs/TwipsGeometry.h"
#include "viewer/widgets/line3d.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace orv::viewer {
namespace {

// The row's item data: -1 when no program opens the extension.
constexpr int kItemDataRole = Qt::UserRole;

QPushButton* Button(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Without autoDefault, a focused button does not become the default, so Enter always goes to
    // OK, which is set as the default below.
    button->setAutoDefault(false);
    return button;
}

} // namespace

FrmFileAss::FrmFileAss(const FormatRegistry& formats, const QString& appFolder, QWidget* parent)
    : QDialog(parent), m_formats(formats), m_appFolder(appFolder) {
    setWindowTitle(QStringLiteral("OrvView - File Associations"));
    if (parent != nullptr) {
        setWindowIcon(parent->windowIcon());
    }
    m_label1 = new QLabel(QStringLiteral("Associate these files with OrvView:"), this);
    m_list1 = new QListWidget(this);
    m_list1->setMinimumSize(TwipsSize(6030, 3210));
    m_label2 = new QLabel(QStringLiteral("* = Associated with Orv View, but not this copy!"), this);
    m_command3 = Button(QStringLiteral("Select All"), this);
    m_command5 = Button(QStringLiteral("Select unhandled types only"), this);
    m_command4 = Button(QStringLiteral("Clear All"), this);
    m_line3d1 = new line3d(this);
    m_line3d1->setFixedHeight(2);
    m_command2 = Button(QStringLiteral("&OK"), this);
    m_command1 = Button(QStringLiteral("&Cancel"), this);
    m_command2->setDefault(true);

    // Laid out from the texts' own sizes, so that they fit with any font and scaling.
    auto* selection = new QHBoxLayout;
    selection->addWidget(m_command3);
    selection->addWidget(m_command5);
    selection->addWidget(m_command4);
    selection->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_command2);
    buttons->addWidget(m_command1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(m_label1);
    main->addWidget(m_list1);
    main->addWidget(m_label2);
    main->addLayout(selection);
    main->addWidget(m_line3d1);
    main->addLayout(buttons);
    // SetFixedSize keeps the dialog at the layout's size hint, so it cannot be resized.
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_command1, &QPushButton::clicked, this, &FrmFileAss::Command1_Click);
    connect(m_command2, &QPushButton::clicked, this, &FrmFileAss::Command2_Click);
    connect(m_command3, &QPushButton::clicked, this, &FrmFileAss::Command3_Click);
    connect(m_command4, &QPushButton::clicked, this, &FrmFileAss::Command4_Click);
    connect(m_command5, &QPushButton::clicked, this, &FrmFileAss::Command5_Click);
    // Runs after every widget exists, since it fills m_list1.
    Form_Load();
}

void FrmFileAss::ShowModal(QWidget* parent, const FormatRegistry& formats,
                           const QString& appFolder) {
    FrmFileAss dialog(formats, appFolder, parent);
    dialog.exec();
}

void FrmFileAss::Form_Load() {
    m_list1->clear();
    // The list and m_extList are cleared together so that their indices stay aligned.
    m_extList.clear();
    for (const FileAssociationRow& row : ReadAssociationRows(m_formats, m_appFolder)) {
        auto* item = new QListWidgetItem(row.Text, m_list1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The item keeps the row's -1 or 0 so that Command5_Click can read it later without asking
        // the store again.
        item->setData(kItemDataRole, row.ItemData);
        item->setCheckState(row.Checked ? Qt::Checked : Qt::Unchecked);
        m_extList.append(row.Extension);
    }
}

void FrmFileAss::UpdateAssociations() {
    std::vector<FileAssociationRow> rows;
    for (int i = 0; i < m_list1->count(); ++i) {
        FileAssociationRow row;
        // This relies on m_extList having exactly one entry per list item, which holds as long as
        // only Form_Load adds items.
        row.Extension = m_extList.at(i);
        row.Checked = m_list1->item(i)->checkState() == Qt::Checked;
        rows.push_back(row);
    }
    UpdateAssociationRows(rows, m_appFolder);
}

void FrmFileAss::Command1_Click() {
    reject();
}

void FrmFileAss::Command2_Click() {
    // Some five hundred changes: one read and one write of the store, under one lock.
    RegistryBatch batch;
    UpdateAssociations();
    // On failure the dialog stays open with its ticks, so the user can press OK again or cancel.
    if (batch.Commit() != kRegOk) {
        MsgBox(QStringLiteral("The file associations could not be saved to ") +
                   QDir::toNativeSeparators(RegistryFilePath()) +
                   QStringLiteral(".\r\nNothing was changed."),
               kMbExclamation);
        return;
    }
    QCoreApplication::processEvents();
    RefreshShellIcons();
    // The desktop is only updated after the store has been committed; if that fails, the error is
    // shown but the dialog still closes, since the store has already changed.
    const QString desktopError = ProjectDesktopAssociations();
    if (!desktopError.isEmpty()) {
        MsgBox(QStringLiteral("The associations were saved, but the desktop's could not be "
                              "updated:\r\n") +
                   desktopError,
               kMbExclamation);
    }
    accept();
}

void FrmFileAss::Command3_Click() {
    for (int i = 0; i < m_list1->count(); ++i) {
        m_list1->item(i)->setCheckState(Qt::Checked);
    }
}

void FrmFileAss::Command4_Click() {
    for (int i = 0; i < m_list1->count(); ++i) {
        m_list1->item(i)->setCheckState(Qt::Unchecked);
    }
}

void FrmFileAss::Command5_Click() {
    for (int i = 0; i < m_list1->count(); ++i) {
        QListWidgetItem* item = m_list1->item(i);
        // Ticks exactly the rows nothing opens and clears all others. A row already registered to
        // this copy counts as opened, so it gets unticked, and pressing OK would unregister it.
        item->setCheckState(item->data(kItemDataRole).toInt() == -1 ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace orv::viewer
