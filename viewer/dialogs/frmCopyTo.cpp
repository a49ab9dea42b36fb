#include "viewer/dialogs/frmCopyTo.h"

#include "common/DialogService.h"
#include "viewer/dialogs/TwipsGeometry.h"
#include "viewer/widgets/FileCopier.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace orv::viewer {

namespace {

QLabel* AddLabel(QWidget* parent, const QString& text, const QRect& place, bool autoSize) {
    auto* label = new QLabel(text, parent);
    if (autoSize) {
        label->move(place.topLeft());
        label->adjustSize();
    } else {
        label->setGeometry(place);
    }
    return label;
}

void SetAutoSizeText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

} // namespace

frmCopyTo::frmCopyTo(const QString& CopySourcePath, const QString& CopyTargetPath, QWidget* parent)
    : QDialog(parent), m_source(CopySourcePath), m_target(CopyTargetPath) {
    setWindowTitle(QStringLiteral("Copying File..."));
    setFixedSize(TwipsSize(6900, 2700));
    AddLabel(this, QStringLiteral("From:"), TwipsRect(375, 270, 420, 195), false);
    m_lbFrom = AddLabel(this, QStringLiteral("..."), TwipsRect(885, 270, 180, 195), true);
    AddLabel(this, QStringLiteral("To:"), TwipsRect(555, 615, 240, 195), false);
    m_lbTo = AddLabel(this, QStringLiteral("..."), TwipsRect(885, 615, 180, 195), true);
    m_fileCopier1 = new FileCopier(this);
    m_fileCopier1->setGeometry(TwipsRect(195, 1170, 6510, 285));
    AddLabel(this, QStringLiteral("Time remain:"), TwipsRect(210, 1515, 915, 195), false);
    m_lbRemain = AddLabel(this, QStringLiteral("0"), TwipsRect(1155, 1515, 90, 195), true);
    AddLabel(this, QStringLiteral("Time elapsed:"), TwipsRect(2400, 1515, 990, 195), false);
    m_lbElapsed = AddLabel(this, QStringLiteral("0"), TwipsRect(3435, 1515, 90, 195), true);
    AddLabel(this, QStringLiteral("Avg. Speed:"), TwipsRect(4905, 1515, 900, 195), false);
    m_lbSpeed = AddLabel(this, QStringLiteral("0"), TwipsRect(5835, 1515, 90, 195), true);
    m_command1 = new QPushButton(QStringLiteral("Cancel"), this);
    m_command1->setGeometry(TwipsRect(5580, 2010, 1140, 405));
    m_command1->setAutoDefault(false);
    connect(m_command1, &QPushButton::clicked, this, &frmCopyTo::Command1_Click);

    connect(m_fileCopier1, &FileCopier::Info, this,
            [this](QString& TimeLeft, QString& ElapsedTime, QString& KBPerSecond, double&, QString&,
                   double&, QString&, double&, QString&) {
                SetAutoSizeText(m_lbRemain, TimeLeft);
                SetAutoSizeText(m_lbElapsed, ElapsedTime);
                SetAutoSizeText(m_lbSpeed, KBPerSecond);
            });

    // The copy starts from the timer so that the dialog is painted first.
    m_startTimer.setInterval(10);
    connect(&m_startTimer, &QTimer::timeout, this, &frmCopyTo::StartTimer_Timer);
}

void frmCopyTo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_result < 0 && !m_copying) {
        m_startTimer.start();
    }
}

void frmCopyTo::StartTimer_Timer() {
    m_startTimer.stop();
    SetAutoSizeText(m_lbFrom, m_source);
    SetAutoSizeText(m_lbTo, m_target);
    m_copying = true;
    for (;;) {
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
    done(m_result == CopyOk ? QDialog::Accepted : QDialog::Rejected);
}

void frmCopyTo::Command1_Click() {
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
    QDialog::reject();
}

void frmCopyTo::closeEvent(QCloseEvent* event) {
    if (m_copying) {
        event->ignore();
        Command1_Click();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace orv::viewer
