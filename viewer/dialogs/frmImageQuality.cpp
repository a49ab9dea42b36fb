/*
 * Asks for a save quality. The slider's value is mirrored in a label as it moves, and only OK
 * copies it into m_saveQuality, so Cancel, Esc or the close button leave -1 for Ask to return.
 */
#include "viewer/dialogs/frmImageQuality.h"

#include "viewer/dialogs/TwipsGeometry.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace orv::viewer {

frmImageQuality::frmImageQuality(int32_t saveQuality, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Compression options"));

    // Laid out from the texts' own sizes, so that they fit with any font and scaling.
    auto* label1 = new QLabel(QStringLiteral("Image Quality"), this);
    label1->setAlignment(Qt::AlignCenter);
    m_hScroll1 = new QSlider(Qt::Horizontal, this);
    m_hScroll1->setMinimumWidth(TwipsSize(4290, 0).width());
    m_hScroll1->setRange(1, 100);
    m_hScroll1->setSingleStep(1);
    // A page step of 1 makes a click on the track move the slider by one unit, like the arrow
    // keys.
    m_hScroll1->setPageStep(1);
    auto* label2 = new QLabel(QStringLiteral("Low"), this);
    auto* label3 = new QLabel(QStringLiteral("High"), this);
    m_label4 = new QLabel(this);
    m_label4->setAlignment(Qt::AlignCenter);
    // Room for the widest value, so that the row does not move while the slider does.
    m_label4->setMinimumWidth(m_label4->fontMetrics().horizontalAdvance(QStringLiteral("100")));
    m_command2 = new QPushButton(QStringLiteral("&OK"), this);
    m_command2->setDefault(true);
    m_command1 = new QPushButton(QStringLiteral("&Cancel"), this);

    auto* scale = new QHBoxLayout;
    scale->addWidget(label2);
    scale->addStretch();
    scale->addWidget(m_label4);
    scale->addStretch();
    scale->addWidget(label3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_command2);
    buttons->addWidget(m_command1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(label1);
    main->addWidget(m_hScroll1);
    main->addLayout(scale);
    // A blank gap as tall as a line of text before the buttons.
    main->addSpacing(label1->sizeHint().height());
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Every change or drag of the slider shows its value.
    connect(m_hScroll1, &QSlider::valueChanged, this,
            [this](int value) { m_label4->setText(QString::number(value)); });
    connect(m_command2, &QPushButton::clicked, this, &frmImageQuality::Command2_Click);
    connect(m_command1, &QPushButton::clicked, this, &frmImageQuality::Command1_Click);
    m_hScroll1->setValue(saveQuality);
    // setValue clamps to 1..100 and emits valueChanged only on a change, so a start value equal to
    // the slider's initial value would leave the label blank without this line.
    m_label4->setText(QString::number(m_hScroll1->value()));
    // Reset to -1 so that the result counts only an OK pressed after construction.
    m_saveQuality = -1;
}

int32_t frmImageQuality::Ask(QWidget* parent, int32_t saveQuality) {
    frmImageQuality dialog(saveQuality, parent);
    dialog.exec();
    // Read after exec returns; the dialog lives on the stack until then.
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
