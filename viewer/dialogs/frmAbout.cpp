/*
 * Builds the About box with layouts that size it to its texts and then fix it at that size, and
 * wires its two buttons. The control button runs a callback supplied by the caller, so the dialog
 * itself never touches the picture control. ShowModal builds that callback from the main window's
 * picture, and takes the version from the build through VersionText.
 */
#include "viewer/dialogs/frmAbout.h"

#include "common/AppLayout.h"
#include "common/DialogService.h"
#include "picturebox/control/OrvPicture.h"
#include "viewer/dialogs/TwipsGeometry.h"

#include <QBoxLayout>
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
    m_label1 = new QLabel(title + QStringLiteral(" V") + version, this);
    QFont larger = m_label1->font();
    larger.setBold(true);
    larger.setPointSizeF(larger.pointSizeF() * 1.4);
    m_label1->setFont(larger);

    m_label2 = new QLabel(
        QStringLiteral("Orv View is a fast picture viewer. It steps through the pictures of a "
                       "folder, zooms and pans them, runs filters and colour changes on them and "
                       "saves them in any format it can write. The pictures are shown, edited and "
                       "saved by the OrvPictureBox control."),
        this);
    m_label2->setWordWrap(true);
    m_label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The wrapped text's width; its height follows from the font.
    m_label2->setFixedWidth(TwipsSize(5025, 0).width());
    // The fixed width is 5025 / 15 = 335 pixels; the minimum height is what the wrapped text needs
    // at that width, so none of it is cut off.
    m_label2->setMinimumHeight(m_label2->heightForWidth(m_label2->width()));

    m_command1 = new QPushButton(QStringLiteral("About OrvPictureBox Control..."), this);
    // Not an auto-default button, so Enter goes to Close, which is the default.
    m_command1->setAutoDefault(false);
    m_command2 = new QPushButton(QStringLiteral("Close"), this);
    m_command2->setDefault(true);

    // Laid out from the texts' own sizes, so that they fit with any font and scaling.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_command1);
    buttons->addStretch();
    buttons->addWidget(m_command2);
    auto* main = new QVBoxLayout(this);
    main->addWidget(m_label1);
    main->addWidget(m_label2);
    main->addStretch();
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_command1, &QPushButton::clicked, this, &frmAbout::Command1_Click);
    connect(m_command2, &QPushButton::clicked, this, &frmAbout::Command2_Click);
}

void frmAbout::ShowModal(QWidget* parent, OrvPicture* picture) {
    // The callback captures the picture pointer and does nothing when it is null, so without a
    // picture the button has no effect.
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

// Each of the first three dot-separated parts is trimmed, read as an integer and written again, so
// " 2 " becomes 2, "07" becomes 7 and a non-numeric part becomes 0.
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
    // An empty callback makes the button do nothing.
    if (m_showControlAbout) {
        m_showControlAbout();
    }
}

void frmAbout::Command2_Click() {
    accept();
}

} // namespace orv::viewer
