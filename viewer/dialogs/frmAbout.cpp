#include "viewer/dialogs/frmAbout.h"

#include "common/AppLayout.h"
#include "common/DialogService.h"
#include "picturebox/control/OrvPicture.h"
#include "viewer/dialogs/TwipsGeometry.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace orv::viewer {

frmAbout::frmAbout(const QString& title, const QString& version,
                   std::function<void()> showControlAbout, QWidget* parent)
    : QDialog(parent), m_showControlAbout(std::move(showControlAbout)) {
    setWindowTitle(QStringLiteral("About OrvView"));
    if (parent != nullptr) {
        setWindowIcon(parent->windowIcon());
    }
    setFixedSize(TwipsSize(5520, 3015));

    m_label1 = new QLabel(title + QStringLiteral(" V") + version, this);
    QFont larger = m_label1->font();
    larger.setBold(true);
    larger.setPointSizeF(larger.pointSizeF() * 1.4);
    m_label1->setFont(larger);
    m_label1->setGeometry(TwipsRect(225, 120, 2280, 345));
    m_label1->adjustSize();

    m_label2 = new QLabel(
        QStringLiteral("Orv View is a fast picture viewer. It steps through the pictures of a "
                       "folder, zooms and pans them, runs filters and colour changes on them and "
                       "saves them in any format it can write. The pictures are shown, edited and "
                       "saved by the OrvPictureBox control."),
        this);
    m_label2->setWordWrap(true);
    m_label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label2->setGeometry(TwipsRect(255, 525, 5025, 1185));

    m_command1 = new QPushButton(QStringLiteral("About OrvPictureBox Control..."), this);
    m_command1->setGeometry(TwipsRect(150, 2430, 2730, 420));
    m_command1->setAutoDefault(false);
    m_command2 = new QPushButton(QStringLiteral("Close"), this);
    m_command2->setGeometry(TwipsRect(4260, 2430, 1095, 420));
    m_command2->setDefault(true);

    connect(m_command1, &QPushButton::clicked, this, &frmAbout::Command1_Click);
    connect(m_command2, &QPushButton::clicked, this, &frmAbout::Command2_Click);
}

void frmAbout::ShowModal(QWidget* parent, OrvPicture* picture) {
    frmAbout dialog(
        ProgramTitle(), ProgramVersion(),
        [picture] {
            if (picture != nullptr) {
                picture->ShowAbout();
            }
        },
        parent);
    dialog.exec();
}

QString frmAbout::ProgramVersion() {
    return VersionText(orv::ProgramVersion());
}

QString frmAbout::VersionText(const QString& version) {
    QStringList parts = version.split(QLatin1Char('.'));
    QStringList numbers;
    for (int i = 0; i < 3; ++i) {
        const QString part = i < parts.size() ? parts.at(i).trimmed() : QString();
        numbers << QString::number(part.toInt());
    }
    return numbers.join(QLatin1Char('.'));
}

void frmAbout::Command1_Click() {
    if (m_showControlAbout) {
        m_showControlAbout();
    }
}

void frmAbout::Command2_Click() {
    accept();
}

} // namespace orv::viewer
