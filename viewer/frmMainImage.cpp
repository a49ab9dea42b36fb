// The Image menu's commands: rotation, flips, colour operations, the web-safe palette,
// brightness, the filters with their repeat memory, and the two resize commands.

#include "common/AppLayout.h"
#include "common/DialogService.h"
#include "common/ErrorText.h"
#include "common/core/OrvError.h"
#include "common/ui/BusyPointer.h"
#include "picturebox/control/OrvPicture.h"
#include "picturebox/imaging/cImageProcessDIB.h"
#include "viewer/dialogs/frmResize.h"
#include "viewer/frmMain.h"

#include <QAction>
#include <QApplication>

namespace orv::viewer {
namespace {

// The filter commands and the engine's filter type each runs.
struct FilterCommand {
    // The registry name of the menu entry; it is also used to find the entry's QAction for the
    // repeat text.
    const char* menu;
    int32_t filterType;
};
constexpr FilterCommand kFilterCommands[] = {{"mnuBlur", eBlur},
                                             {"mnuSoften", eSoften},
                                             {"mnuSharpen", eSharpen},
                                             {"mnuUnSharp", eUnSharp},
                                             {"mnuEmboss", eEmboss}};

} // namespace

// Returns true only when the call finishes without throwing. OrvError is shown with its
// description and number, and other std::exception types with what(). Exceptions of any other type
// are not caught here.
bool frmMain::RunControlCall(const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (const OrvError& error) {
        MsgBox(WithCode(DescriptionOf(error), error.Number()), kMbCritical);
    } catch (const std::exception& error) {
        MsgBox(QString::fromLocal8Bit(error.what()), kMbCritical);
    }
    return false;
}

void frmMain::RegisterImageCommands() {
    // The BusyPointer lives for the length of the wrapped call. RunControlCall's result is
    // discarded, so a failure is reported only by its message box.
    const auto withBusyPointer = [this](std::function<void()> call) {
        return [this, call] {
            const BusyPointer busy(this);
            RunControlCall(call);
        };
    };
    // A quarter turn swaps width and height; the bars and the status bar follow.
    m_commands.insert(QStringLiteral("mnuRotateLeft"), [this] {
        // ZoomingHandler runs whether or not the rotation succeeded.
        RunControlCall([this] { m_picture->Rotate(false); });
        ZoomingHandler();
    });
    m_commands.insert(QStringLiteral("mnuRotateRight"), [this] {
        RunControlCall([this] { m_picture->Rotate(true); });
        ZoomingHandler();
    });
    m_commands.insert(QStringLiteral("mnuHorisontalFlip"),
                      withBusyPointer([this] { m_picture->Flip(Horizontal); }));
    m_commands.insert(QStringLiteral("mnuVerticalFlip"),
                      withBusyPointer([this] { m_picture->Flip(Verticle); }));
    m_commands.insert(QStringLiteral("mnuMirrorFlip"),
                      withBusyPointer([this] { m_picture->Flip(Hor_And_Vert); }));
    m_commands.insert(QStringLiteral("mnuGrayscale"),
                      withBusyPointer([this] { m_picture->Grayscale(); }));
    m_commands.insert(QStringLiteral("mnuBW"),
                      withBusyPointer([this] { m_picture->BlackAndWhite(); }));
    m_commands.insert(QStringLiteral("mnuColorize"),
                      withBusyPointer([this] { m_picture->Colourise(); }));
    m_commands.insert(QStringLiteral("mnuInvert"),
                      withBusyPointer([this] { m_picture->Invert(); }));
    m_commands.insert(QStringLiteral("mnuLighten"),
                      [this] { RunControlCall([this] { m_picture->Lighten(); }); });
    m_commands.insert(QStringLiteral("mnuDarken"),
                      [this] { RunControlCall([this] { m_picture->Darken(); }); });
    m_commands.insert(QStringLiteral("mnuWebSafe"), [this] { mnuWebSafe_Click(); });
    for (const FilterCommand& filter : kFilterCommands) {
        // The filter type is captured by value. It is recorded as the repeat target before the
        // filter runs, so even a filter that fails becomes the one repeated.
        m_commands.insert(QString::fromLatin1(filter.menu), [this, type = filter.filterType] {
            m_lastFilter = type;
            m_lastFilterIsPlugin = false;
            RunControlCall([this, type] { m_picture->ApplyFilter(type); });
            SetRepeatFilterMenu();
        });
    }
    m_commands.insert(QStringLiteral("mnuRepeatLastFilter"),
                      [this] { mnuRepeatLastFilter_Click(); });
    m_commands.insert(QStringLiteral("mnuResampleToZoom"), [this] { mnuResampleToZoom_Click(); });
    m_commands.insert(QStringLiteral("mnuResize"), [this] { mnuResize_Click(); });
}

// The repeat entry takes its text from the entry of the last filter. Plugins are found under
// "mnuPlugin(n)". If that plugin entry is missing, the text stays unchanged, but the entry is
// still enabled.
void frmMain::SetRepeatFilterMenu() {
    QAction* repeat = m_menus.Action(QStringLiteral("mnuRepeatLastFilter"));
    if (m_lastFilterIsPlugin) {
        if (const QAction* plugin =
                m_menus.Action(QStringLiteral("mnuPlugin(%1)").arg(m_lastFilter))) {
            repeat->setText(plugin->text());
        }
    } else {
        for (const FilterCommand& filter : kFilterCommands) {
            if (filter.filterType == m_lastFilter) {
                repeat->setText(m_menus.Action(QString::fromLatin1(filter.menu))->text());
            }
        }
    }
    repeat->setEnabled(true);
}

void frmMain::mnuRepeatLastFilter_Click() {
    if (m_lastFilterIsPlugin) {
        // Going through RunCommand means the filter's own command runs again, so it records itself
        // once more and refreshes the repeat entry.
        RunCommand(QStringLiteral("mnuPlugin(%1)").arg(m_lastFilter));
        return;
    }
    for (const FilterCommand& filter : kFilterCommands) {
        if (filter.filterType == m_lastFilter) {
            RunCommand(QString::fromLatin1(filter.menu));
        }
    }
}

void frmMain::mnuWebSafe_Click() {
    // The palette file sits under the data folder. A false return and an OrvError give the same
    // message, while other exceptions are not caught here.
    const QString path = DataFolderOf(m_env.programFolder) + QStringLiteral("PAL/216ie.pal");
    bool ok = false;
    try {
        ok = m_picture->LoadPalette(path);
    } catch (const OrvError&) {
        ok = false;
    }
    if (!ok) {
        MsgBox(QStringLiteral("Error loading palette!"), kMbCritical);
    }
}

void frmMain::ResampleTo(int32_t width, int32_t height) {
    // The picture is remembered before resampling so that a failed resample can be put back.
    const orv::Picture remembered = m_picture->GetPicture();
    const BusyPointer busy(this);
    QCoreApplication::processEvents();
    // A target equal to the original size does nothing, though the busy pointer and processEvents
    // still run first.
    if (m_picture->OrgPictureWidth() == width && m_picture->OrgPictureHeight() == height) {
        return;
    }
    const bool ok = RunControlCall([this, width, height] {
        m_picture->Resample(width, height);
        // An empty result is turned into an error so that it is reported and rolled back along the
        // same path as a thrown one.
        if (m_picture->GetPicture().isNull()) {
            throw OrvError(kErrInvalidProcedureCall, "The resized picture is empty");
        }
    });
    if (!ok) {
        m_picture->SetPicture(remembered);
        return;
    }
    // After success, automatic zoom fits the new picture to the window; otherwise the zoom goes to
    // 100, so the new pixel size is shown one to one.
    if (IsChecked(QStringLiteral("mnuAutomaticZoom"))) {
        SetAutoZoom();
    } else {
        m_picture->SetZoom(100);
    }
}

void frmMain::mnuResampleToZoom_Click() {
    const int32_t width = m_picture->PictureWidth();
    const int32_t height = m_picture->PictureHeight();
    // Either side over 3000 stops the command; for example, 3200 x 900 is refused before any
    // resampling.
    if (width > 3000 || height > 3000) {
        MsgBox(QStringLiteral("Image size cannot exceed 3000 x 3000 pxiels."), kMbExclamation);
        return;
    }
    ResampleTo(width, height);
}

void frmMain::mnuResize_Click() {
    // Remembered values below 1, as on first use, start from the original size.
    if (m_resizeValues.ZH < 1) {
        m_resizeValues.ZH = m_picture->OrgPictureHeight();
    }
    if (m_resizeValues.ZW < 1) {
        m_resizeValues.ZW = m_picture->OrgPictureWidth();
    }
    const ResizePictureSizes sizes{m_picture->OrgPictureWidth(), m_picture->OrgPictureHeight(),
                                   m_picture->PictureWidth(), m_picture->PictureHeight()};
    const std::optional<QSize> size = frmResize::Ask(this, m_resizeValues, sizes);
    // processEvents lets the closed dialog repaint away before the resample's busy work starts.
    QCoreApplication::processEvents();
    if (size) {
        ResampleTo(size->width(), size->height());
    }
}

} // namespace orv::viewer
