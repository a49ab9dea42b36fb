/*
 * Shows a file copy in progress. The constructor only builds the widgets and a start timer;
 * showing the dialog starts the timer, whose handler runs the copy through FileCopier. That
 * handler shows the copier's error messages, retries on lack of room when asked, and ends the
 * dialog with Accepted only for CopyOk. While m_copying is set, Esc and the close button go to the
 * Cancel question instead of closing the dialog; m_result keeps the last copier result.
 */
#include "viewer/dialogs/frmCopyTo.h"

#include "common/DialogService.h"
#include "viewer/dialogs/TwipsGeometry.h"
#include "viewer/widgets/FileCopier.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <utility>

namespace orv::viewer {

frmCopyTo::frmCopyTo(const QString& CopySourcePath, const QString& CopyTargetPath, QWidget* parent)
    : QDialog(parent), m_source(CopySourcePath), m_target(CopyTargetPath) {
    setWindowTitle(QStringLiteral("Copying File..."));
    // Laid out from the texts' own sizes, so that they fit with any font and scaling; the
    // dialog grows with a long path.
    m_lbFrom = new QLabel(QStringLiteral("..."), this);
    m_lbTo = new QLabel(QStringLiteral("..."), this);
    m_fileCopier1 = new FileCopier(this);
    // 6510 x 285 twips are 434 x 19 pixels.
    m_fileCopier1->setMinimumSize(TwipsSize(6510, 285));
    m_lbRemain = new QLabel(QStringLiteral("0"), this);
    m_lbElapsed = new QLabel(QStringLiteral("0"), this);
    m_lbSpeed = new QLabel(QStringLiteral("0"), this);
    m_command1 = new QPushButton(QStringLiteral("Cancel"), this);
    m_command1->setAutoDefault(false);

    auto* paths = new QGridLayout;
    paths->addWidget(new QLabel(QStringLiteral("From:"), this), 0, 0, Qt::AlignRight);
    paths->addWidget(m_lbFrom, 0, 1);
    paths->addWidget(new QLabel(QStringLiteral("To:"), this), 1, 0, Qt::AlignRight);
    paths->addWidget(m_lbTo, 1, 1);
    paths->setColumnStretch(1, 1);
    auto* times = new QHBoxLayout;
    for (const auto& [caption, value] : {std::pair{QStringLiteral("Time remain:"), m_lbRemain},
                                         std::pair{QStringLiteral("Time elapsed:"), m_lbElapsed},
                                         std::pair{QStringLiteral("Avg. Speed:"), m_lbSpeed}}) {
        times->addWidget(new QLabel(caption, this));
        times->addWidget(value, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_command1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(paths);
    main->addWidget(m_fileCopier1);
    main->addLayout(times);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_command1, &QPushButton::clicked, this, &frmCopyTo::Command1_Click);

    // Only the three text values of Info are shown; its other arguments are ignored.
    connect(m_fileCopier1, &FileCopier::Info, this,
            [this](QString& TimeLeft, QString& ElapsedTime, QString& KBPerSecond, double&, QString&,
                   double&, QString&, double&, QString&) {
                m_lbRemain->setText(TimeLeft);
                m_lbElapsed->setText(ElapsedTime);
                m_lbSpeed->setText(KBPerSecond);
            });

    // The copy starts from the timer so that the dialog is painted first.
    m_startTimer.setInterval(10);
    connect(&m_startTimer, &QTimer::timeout, this, &frmCopyTo::StartTimer_Timer);
}

void frmCopyTo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Starts the copy only while m_result still holds -1 and no copy runs, so showing the window
    // again does not start a second copy.
    if (m_result < 0 && !m_copying) {
        m_startTimer.start();
    }
}

void frmCopyTo::StartTimer_Timer() {
    // Stopped first so that the timer fires only once.
    m_startTimer.stop();
    m_lbFrom->setText(m_source);
    m_lbTo->setText(m_target);
    m_copying = true;
    for (;;) {
        // CopyNoRoom followed by Retry goes round again; any other result, including a refused
        // retry, leaves the loop after at most one message.
        m_result = m_fileCopier1->xCopyFile(m_source, m_target, kBlockSize, true);
        if (m_result == CopySourceMissing) {
            MsgBox(QStringLiteral("The source no longer exist, unable to continue!"), kMbCritical,
                   QStringLiteral("Copy..."));
        } else if (m_result == CopyNoRoom) {
            if (MsgBox(QStringLiteral("There is not enough room to copy the file!"),
                       kMbRetryCancel | kMbExclamation) == kIdRetry) {
                continue;
            }
        } else if (m_result == CopyDiskError) {
            MsgBox(QStringLiteral("Disk Error! Unable to copy."), kMbCritical,
                   QStringLiteral("Disk Error!"));
        }
        break;
    }
    m_copying = false;
    // Any result but CopyOk closes the dialog with Rejected.
    done(m_result == CopyOk ? QDialog::Accepted : QDialog::Rejected);
}

void frmCopyTo::Command1_Click() {
    // Only OK stops the copy; answering Cancel lets it go on, and the dialog closes later from
    // StartTimer_Timer.
    if (MsgBox(QStringLiteral("Cancel copy?"), kMbOKCancel | kMbExclamation,
               QStringLiteral("Cancel?")) == kIdOK) {
        m_fileCopier1->CancelCopy();
    }
}

void frmCopyTo::reject() {
    // Esc during the copy asks like the Cancel button; the dialog closes when the copy ends.
    if (m_copying) {
        Command1_Click();
        return;
    }
    // Outside a copy Esc closes the dialog normally, for example before the timer has fired.
    QDialog::reject();
}

void frmCopyTo::closeEvent(QCloseEvent* event) {
    if (m_copying) {
        // The close is refused; the dialog ends only when StartTimer_Timer calls done.
        event->ignore();
        Command1_Click();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace orv::viewer
