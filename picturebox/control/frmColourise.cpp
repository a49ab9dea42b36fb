/*
 * Builds the modal hue picker and turns clicks on its strip into a hue. The strip is painted with
 * the same HueOfColumn and HueColour that picking uses, so the colour under a column is the colour
 * picked there. The dialog filters the strip's mouse events and passes each position to PickAt,
 * which goes through PickHue, stores the hue and repaints the swatch. OK clears the cancelled flag
 * before accepting; every other way of closing leaves it set.
 */
#include "picturebox/control/frmColourise.h"

#include "picturebox/imaging/mHLSRGB.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace orv {

namespace {

// Columns of the strip left of red (hue 0) and columns to one sextant of hue.
constexpr int32_t kRedColumn = 40;
// The divisor used by HueOfColumn. Together with kRedColumn it places column 40 at hue 0 and
// column 240 at hue 5.
constexpr double kColumnsPerSextant = 40.0;
constexpr int kStripHeight = 32;

// Each of the 241 columns is filled one pixel wide over the full height, so no pixel of the pixmap
// is left unpainted.
QPixmap HueStrip(int height) {
    QPixmap strip(kHueStripColumns, height);
    QPainter painter(&strip);
    for (int32_t column = 0; column < kHueStripColumns; ++column) {
        painter.fillRect(column, 0, 1, height, HueColour(HueOfColumn(column)));
    }
    return strip;
}

} // namespace

float HueOfColumn(int32_t column) {
    // The division happens in double and the result is narrowed to float. For example, column 0
    // gives -1, column 40 gives 0, and column 100 gives 1.5.
    return static_cast<float>((column - kRedColumn) / kColumnsPerSextant);
}

std::optional<float> PickHue(double x, double y, int32_t width, int32_t height) {
    // The test is written as the negation of "strictly inside", so a NaN coordinate also yields
    // nothing. A point exactly on x = 0 or y = 0 picks nothing.
    if (!(x > 0.0 && x < width && y > 0.0 && y < height)) {
        return std::nullopt;
    }
    // For example, x = 100.7 falls in column 100, which is hue 1.5.
    return HueOfColumn(static_cast<int32_t>(std::floor(x)));
}

QColor HueColour(float hue) {
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    HLSToRGB(hue, 1.0f, 0.5f, r, g, b);
    return QColor(r, g, b);
}

frmColourise::frmColourise(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Choose Hue:"));
    setModal(true);

    m_lblInfo =
        new QLabel(QStringLiteral("Click on the saturated hue box below to choose the colour:"));
    m_lblInfo->setObjectName(QStringLiteral("lblInfo"));

    m_picHue = new QLabel;
    m_picHue->setObjectName(QStringLiteral("picHue"));
    // The widget's size equals the strip's size, so a pointer x in widget pixels is directly a
    // strip column.
    m_picHue->setFixedSize(kHueStripColumns, kStripHeight);
    m_picHue->setPixmap(HueStrip(kStripHeight));
    // This routes the strip's mouse events through this dialog's eventFilter.
    m_picHue->installEventFilter(this);

    m_lblSelected = new QLabel(QStringLiteral("Selected:"));
    m_lblSelected->setObjectName(QStringLiteral("lblSelected"));
    m_picSelected = new QFrame;
    m_picSelected->setObjectName(QStringLiteral("picSelected"));
    m_picSelected->setFrameShape(QFrame::Box);
    m_picSelected->setFixedSize(48, kStripHeight);
    // Without automatic background filling, the Window colour that PickAt sets in the palette
    // would not be painted.
    m_picSelected->setAutoFillBackground(true);

    m_fraSep = new QFrame;
    m_fraSep->setObjectName(QStringLiteral("fraSep"));
    m_fraSep->setFrameShape(QFrame::HLine);
    m_fraSep->setFrameShadow(QFrame::Sunken);

    m_cmdOK = new QPushButton(QStringLiteral("OK"));
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Only this path clears m_cancelled. Cancel, Escape and closing the window all reject with the
    // flag still true.
    connect(m_cmdOK, &QPushButton::clicked, this, [this] {
        m_cancelled = false;
        accept();
    });
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* selectedRow = new QHBoxLayout;
    selectedRow->addWidget(m_lblSelected);
    selectedRow->addWidget(m_picSelected);
    selectedRow->addStretch();
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_cmdOK);
    buttonRow->addWidget(m_cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblInfo);
    layout->addWidget(m_picHue);
    layout->addLayout(selectedRow);
    layout->addWidget(m_fraSep);
    layout->addLayout(buttonRow);
    // With a fixed size constraint the dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool frmColourise::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_picHue) {
        // Any button picks on a press; a drag picks only while the left button is held.
        if (event->type() == QEvent::MouseButtonPress ||
            (event->type() == QEvent::MouseMove &&
             (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton))) {
            const QPointF position = static_cast<QMouseEvent*>(event)->position();
            PickAt(position.x(), position.y());
        }
    }
    // The event is always passed on and never consumed, so the label still receives its own mouse
    // events.
    return QDialog::eventFilter(watched, event);
}

void frmColourise::PickAt(double x, double y) {
    const std::optional<float> hue = PickHue(x, y, m_picHue->width(), m_picHue->height());
    if (!hue) {
        // A point outside the strip leaves both the previous hue and the swatch unchanged.
        return;
    }
    m_hue = *hue;
    QPalette palette = m_picSelected->palette();
    palette.setColor(QPalette::Window, HueColour(m_hue));
    m_picSelected->setPalette(palette);
}

} // namespace orv
