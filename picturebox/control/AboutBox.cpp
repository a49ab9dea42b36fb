/*
 * Builds a modal about dialog for the picture control: the host's title in a larger bold font, a
 * version made of three numbers, a description, a disclaimer and a clickable project link, with OK
 * accepting the dialog. TitleText and VersionText read back what the two labels show. The System
 * Info button calls StartSystemInfo, which looks for the programs of SystemInfoPrograms in order
 * and shows a message box when none of them starts.
 */
#include "picturebox/control/AboutBox.h"

#include "common/DialogService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace orv {

namespace {

const QString kProjectSite = QStringLiteral("https://orvview.example.org/");

} // namespace

AboutBox::AboutBox(const QString& hostTitle, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About ") + hostTitle);
    setModal(true);
    m_title = new QLabel(hostTitle, this);
    QFont bigger = m_title->font();
    bigger.setBold(true);
    // Half as large again: a 10 pt font becomes 15 pt.
    bigger.setPointSizeF(bigger.pointSizeF() * 1.5);
    m_title->setFont(bigger);
    m_version = new QLabel(QStringLiteral("Version %1.%2.%3")
                               .arg(kOrvPictureBoxMajor)
                               .arg(kOrvPictureBoxMinor)
                               .arg(kOrvPictureBoxRevision),
                           this);
    auto* description = new QLabel(
        QStringLiteral("OrvPictureBox: a picture control that loads, zooms, pans, edits and "
                       "saves pictures through the FreeImage library."),
        this);
    description->setWordWrap(true);
    auto* disclaimer = new QLabel(
        QStringLiteral("This program is free software, provided as it is, without any warranty "
                       "of any kind."),
        this);
    disclaimer->setWordWrap(true);
    // The address is HTML-escaped because the label shows rich text; opening external links lets a
    // click open it without a handler.
    auto* link =
        new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(kProjectSite.toHtmlEscaped()), this);
    link->setTextFormat(Qt::RichText);
    link->setOpenExternalLinks(true);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_systemInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // The result is not used, since StartSystemInfo shows its own message when it fails.
    connect(m_systemInfo, &QPushButton::clicked, this, [] { StartSystemInfo(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_systemInfo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_version);
    layout->addWidget(description);
    layout->addWidget(disclaimer);
    layout->addWidget(link);
    layout->addLayout(buttons);
}

QString AboutBox::TitleText() const {
    return m_title->text();
}

QString AboutBox::VersionText() const {
    return m_version->text();
}

QStringList AboutBox::SystemInfoPrograms() {
    // The order is the order of preference.
    return {QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"), QStringLiteral("kinfocenter")};
}

// Only the first program found on the path is tried: if it fails to start, the loop stops and the
// message box follows, even when a later program exists.
bool AboutBox::StartSystemInfo() {
    for (const QString& name : SystemInfoPrograms()) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty()) {
            if (QProcess::startDetached(program, {})) {
                return true;
            }
            break;
        }
    }
    MsgBox(QStringLiteral("System Information Is Unavailable At This Time"), kMbOKOnly);
    return false;
}

} // namespace orv
