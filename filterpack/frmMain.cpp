/*
 * Builds the filter dialog in code: a preview picture control with its zoom controls, one radio
 * button per effect, and OK and Cancel. Each effect choice reloads the source picture from
 * subComm::PluginPicture and applies the selected effect, so effects never stack. OK stores the
 * preview's picture back into that field and sets PluginAccepted. The control's ProcessInit and
 * ProcessComplete signals disable and re-enable the form around a pass. A caught error is kept in
 * m_errorNumber and ends the dialog, for clsMain::Show to report.
 */
#include "filterpack/frmMain.h"

#include "common/OleColor.h"
#include "common/core/ErrorCodes.h"
#include "common/core/Rounding.h"
#include "filterpack/FilterEffects.h"
#include "filterpack/subComm.h"
#include "picturebox/imaging/Stretch.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <new>

namespace orv::filterpack {
namespace {

// The dialog's size at opening in twips.
constexpr double kWidthTwips = 7515;
constexpr double kHeightTwips = 4380;

} // namespace

frmMain::frmMain(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Orv Plugin Demo (For OrvView)"));
    // Without an owner, the primary screen's dpi is used.
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    // 1440 twips make an inch, so at 96 logical dpi a pixel is 15 twips and the dialog opens at
    // 501 x 292 pixels.
    const double twipsPerPixelX = 1440.0 / screen->logicalDotsPerInchX();
    const double twipsPerPixelY = 1440.0 / screen->logicalDotsPerInchY();

    auto* fmPreview = new QGroupBox(QStringLiteral("Preview"), this);
    fmPreview->setObjectName(QStringLiteral("fmPreview"));
    m_orvPicture1 = new orv::OrvPicture(fmPreview);
    m_orvPicture1->setObjectName(QStringLiteral("OrvPicture1"));
    m_orvPicture1->SetBorderStyle(orv::NormalBorder);
    m_orvPicture1->SetKeyboardScale(false);
    // This starts on, matching Check1's initial tick; clicking the box later sets it from the box.
    m_orvPicture1->SetZoomFromOriginal(true);
    m_orvPicture1->SetFastLoad(true);
    m_orvPicture1->SetZoomType(imaging::HALFTONE);
    m_orvPicture1->SetVisualZoom(true);
    m_orvPicture1->SetZoomOSD(true);
    m_orvPicture1->SetHQInitialDelay(0);
    m_orvPicture1->SetBackColor(kColorAppWorkspace);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    m_orvPicture1->SetControlFont(font);
    m_orvPicture1->SetOSDFont(font);
    m_check1 = new QCheckBox(QStringLiteral("Actual size"), fmPreview);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setChecked(true);
    m_command3 = new QPushButton(QStringLiteral("Reset zoom"), fmPreview);
    m_command3->setObjectName(QStringLiteral("Command3"));
    m_command3->setAutoDefault(false);
    auto* previewControls = new QHBoxLayout;
    previewControls->addWidget(m_check1);
    previewControls->addStretch(1);
    previewControls->addWidget(m_command3);
    auto* previewLayout = new QVBoxLayout(fmPreview);
    previewLayout->addWidget(m_orvPicture1, 1);
    previewLayout->addLayout(previewControls);

    auto* frame1 = new QGroupBox(QStringLiteral("Effects"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* effectsLayout = new QVBoxLayout(frame1);
    // Buttons follow the kEffects order, so the index of the checked button is the effect index
    // given to DoFilter.
    for (int i = 0; i < kEffectCount; ++i) {
        m_optEffect[i] = new QRadioButton(QString::fromLatin1(kEffects[i].caption), frame1);
        m_optEffect[i]->setObjectName(QStringLiteral("OptEffect(%1)").arg(i));
        effectsLayout->addWidget(m_optEffect[i]);
    }
    effectsLayout->addStretch(1);
    // Checked before Form_Load runs, so the opening preview shows the first effect.
    m_optEffect[0]->setChecked(true);

    m_command2 = new QPushButton(QStringLiteral("&OK"), this);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command2->setDefault(true);
    m_command1 = new QPushButton(QStringLiteral("&Cancel"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setAutoDefault(false);

    auto* side = new QVBoxLayout;
    side->addWidget(frame1, 1);
    side->addWidget(m_command2);
    side->addWidget(m_command1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(fmPreview, 1);
    layout->addLayout(side);

    for (QRadioButton* option : m_optEffect) {
        // clicked fires only on user action, so the setChecked above does not start a filter pass
        // by itself.
        connect(option, &QRadioButton::clicked, this, [this] { Update(); });
    }
    connect(m_check1, &QCheckBox::clicked, this,
            [this] { m_orvPicture1->SetZoomFromOriginal(m_check1->isChecked()); });
    connect(m_command3, &QPushButton::clicked, this, [this] { m_orvPicture1->SetZoom(100); });
    connect(m_command2, &QPushButton::clicked, this, [this] {
        // The filtered preview replaces the source in the shared field, and clsMain::Show then
        // hands it back.
        subComm::PluginPicture = m_orvPicture1->GetPicture();
        subComm::PluginAccepted = true;
        accept();
    });
    connect(m_command1, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_orvPicture1, &orv::OrvPicture::ProcessInit, this, [this] { ProcessInit(); });
    connect(m_orvPicture1, &orv::OrvPicture::ProcessComplete, this, [this] { ProcessComplete(); });

    // The dialog may be made larger for a larger preview; it opens at its usual size, or larger
    // where its texts need it (a large font), and the layout keeps it from shrinking below them.
    resize(
        QSize(RoundToInt(kWidthTwips / twipsPerPixelX), RoundToInt(kHeightTwips / twipsPerPixelY))
            .expandedTo(sizeHint()));

    // Resets PluginAccepted, so a value left by an earlier dialog cannot count as OK, then runs
    // the first filter pass.
    Form_Load();
}

void frmMain::Form_Load() {
    subComm::PluginAccepted = false;
    Update();
}

void frmMain::ProcessInit() {
    // Disabling the form keeps an effect from being picked while a pass runs. The busy pointer is
    // created only once, however often the start signal comes.
    setEnabled(false);
    if (!m_passPointer) {
        m_passPointer.emplace(BusyPointer::WholeProgram{});
    }
    // Lets the disabled state and the pointer show before the pass goes on.
    QCoreApplication::processEvents();
}

void frmMain::ProcessComplete() {
    setEnabled(true);
    m_passPointer.reset();
    QCoreApplication::processEvents();
}

void frmMain::Update() {
    // The busy pointer lasts for the whole call; processEvents lets it appear before the work
    // starts.
    const BusyPointer busy(BusyPointer::WholeProgram{});
    QCoreApplication::processEvents();
    int effect = 0;
    // Stops at the first checked button. If none before the last is checked, the last is taken, so
    // effect is always a valid index.
    while (effect < kEffectCount - 1 && !m_optEffect[effect]->isChecked()) {
        ++effect;
    }
    // An error must not leave this event handler; it ends the dialog and Show reports it.
    try {
        // Updates are locked while the picture is reset and filtered, so the preview shows only
        // the result. The unlock below also runs after a caught error.
        m_orvPicture1->SetLockUpdate(true);
        // Each pass starts from the source picture, so switching effects replaces the last one
        // instead of adding to it.
        m_orvPicture1->SetPicture(subComm::PluginPicture);
        DoFilter(effect);
    } catch (const OrvError& error) {
        m_errorNumber = error.Number();
    } catch (const std::bad_alloc&) {
        m_errorNumber = kErrOutOfMemory;
    }
    if (m_passPointer) {
        // A pass that failed half-way raised no completion: the form must not stay disabled.
        ProcessComplete();
    }
    m_orvPicture1->SetLockUpdate(false);
    // Once set, m_errorNumber is not cleared here. Because Show checks it before PluginAccepted,
    // the dialog's result is the error rather than 0.
    if (m_errorNumber != 0) {
        reject();
    }
}

void frmMain::DoFilter(int32_t FilterType) {
    m_orvPicture1->SetTiled(false);
    const Effect& effect = kEffects.at(static_cast<size_t>(FilterType));
    // Rank uses the engine's maximum filter and no kernel. The other effects register their kernel
    // and pass its weight as the divisor.
    if (effect.rank) {
        m_orvPicture1->ApplyFilter(eMaximum);
        return;
    }
    m_orvPicture1->AddCustomFilter(KernelOf(effect));
    m_orvPicture1->ApplyFilter(eCustom, WeightOf(effect));
}

} // namespace orv::filterpack
