#include "viewer/dialogs/frmImageQuality.h"

#include "viewer/dialogs/TwipsGeometry.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace orv::viewer {

frmImageQuality::frmImageQuality(int32_t saveQuality, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Compression options"));
    setFixedSize(TwipsSize(5070, 2370));

    auto* label1 = new QLabel(QStringLiteral("Image Quality"), this);
    label1->setGeometry(TwipsRect(1665, 360, 1005, 195));
    m_hScroll1 = new QSlider(Qt::Horizontal, this);
    m_hScroll1->setGeometry(TwipsRect(390, 750, 4290, 240));
    m_hScroll1->setRange(1, 100);
    m_hScroll1->setSingleStep(1);
    m_hScroll1->setPageStep(1);
    auto* label2 = new QLabel(QStringLiteral("Low"), this);
    label2->setGeometry(TwipsRect(390, 1125, 285, 195));
    auto* label3 = new QLabel(QStringLiteral("High"), this);
    label3->setGeometry(TwipsRect(4365, 1125, 315, 195));
    m_label4 = new QLabel(this);
    m_label4->move(TwipsRect(2445, 1080, 180, 195).topLeft());
    m_command2 = new QPushButton(QStringLiteral("&OK"), this);
    m_command2->setGeometry(TwipsRect(2475, 1755, 1050, 345));
    m_command2->setDefault(true);
    m_command1 = new QPushButton(QStringLiteral("&Cancel"), this);
    m_command1->setGeometry(TwipsRect(3645, 1755, 1050, 345));

    // Every change or drag of the slider shows its value.
    connect(m_hScroll1, &QSlider::valueChanged, this, [this](int value) {
        m_label4->setText(QString::number(value));
        m_label4->adjustSize();
    });
    connect(m_command2, &QPushButton::clicked, this, &frmImageQuality::Command2_Click);
    connect(m_command1, &QPushButton::clicked, this, &frmImageQuality::Command1_Click);
    m_hScroll1->setValue(saveQuality);
    m_label4->setText(QString::number(m_hScroll1->value()));
    m_label4->adjustSize();
    m_saveQuality = -1;
}

int32_t frmImageQuality::Ask(QWidget* parent, int32_t saveQuality) {
    frmImageQuality dialog(saveQuality, parent);
    dialog.exec();
    return dialog.SaveQuality();
}

void frmImageQuality::Command2_Click() {
    m_saveQuality = m_hScroll1->value();
    accept();
}

void frmImageQuality::Command1_Click() {
    reject();
}

} // namespace orv::viewer
