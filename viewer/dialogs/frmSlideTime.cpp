/*
 * Builds the slide-delay dialog as one row: the list, a "Seconds" label and a default OK button.
 * The list gets one entry per second, and the entry for the current interval is preselected. Only
 * the OK handler stores a result, so Ask returns nothing when the dialog closes any other way.
 */
#include "viewer/dialogs/frmSlideTime.h"

#include "viewer/dialogs/SlideDelay.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orv::viewer {

frmSlideTime::frmSlideTime(int32_t currentInterval, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Set Slide Show Delay"));
    if (parent != nullptr) {
        setWindowIcon(parent->windowIcon());
    }
    m_combo1 = new QComboBox(this);
    m_label1 = new QLabel(QStringLiteral("Seconds"), this);
    m_command1 = new QPushButton(QStringLiteral("OK"), this);
    m_command1->setDefault(true);
    auto* row = new QHBoxLayout(this);
    row->addWidget(m_combo1);
    row->addWidget(m_label1);
    row->addWidget(m_command1);

    for (int seconds = 1; seconds <= kSlideDelayEntries; ++seconds) {
        m_combo1->addItem(QString::number(seconds));
    }
    // Entry i shows the number i + 1. SlideDelayIndex turns the millisecond interval into a list
    // position, and SlideIntervalForIndex turns the position back into milliseconds.
    m_combo1->setCurrentIndex(SlideDelayIndex(currentInterval));
    connect(m_command1, &QPushButton::clicked, this, &frmSlideTime::Command1_Click);
}

std::optional<int32_t> frmSlideTime::Ask(QWidget* parent, int32_t currentInterval) {
    frmSlideTime dialog(currentInterval, parent);
    dialog.exec();
    return dialog.Result();
}

void frmSlideTime::Command1_Click() {
    m_result = SlideIntervalForIndex(m_combo1->currentIndex());
    accept();
}

} // namespace orv::viewer
