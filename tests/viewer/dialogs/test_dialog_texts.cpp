// Every text of the viewer's dialogs and of the filter pack's fits its place, with the system's
// font at 100 % and at 150 % (a font half as large again, as desktop scaling gives).

#include "common/testing/ScriptedDialogService.h"
#include "filterpack/frmMain.h"
#include "filterpack/subComm.h"
#include "picturebox/format/FormatRegistry.h"
#include "viewer/dialogs/FrmFileAss.h"
#include "viewer/dialogs/frmAbout.h"
#include "viewer/dialogs/frmCopyTo.h"
#include "viewer/dialogs/frmImageQuality.h"
#include "viewer/dialogs/frmSlideTime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace orv::viewer {
namespace {

// The application font scaled for the lifetime of the object.
class FontScale {
public:
    explicit FontScale(double factor) : m_saved(QApplication::font()) {
        QFont font = m_saved;
        font.setPointSizeF(font.pointSizeF() * factor);
        QApplication::setFont(font);
    }
    ~FontScale() { QApplication::setFont(m_saved); }
    FontScale(const FontScale&) = delete;
    FontScale& operator=(const FontScale&) = delete;

private:
    QFont m_saved;
};

// Each label and button of the shown dialog is at least as large as its text asks.
void ExpectTextsFit(QWidget* dialog, const char* name, double factor) {
    dialog->show();
    QApplication::processEvents();
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (!widget->isVisible()) {
            continue;
        }
        const auto* label = qobject_cast<QLabel*>(widget);
        const auto* button = qobject_cast<QAbstractButton*>(widget);
        if (label == nullptr && button == nullptr) {
            continue;
        }
        const QString text = label != nullptr ? label->text() : button->text();
        const QSize hint = widget->sizeHint();
        if (label != nullptr && label->wordWrap()) {
            EXPECT_GE(widget->height(), label->heightForWidth(widget->width()))
                << name << " x" << factor << ": " << text.toStdString();
            continue;
        }
        EXPECT_GE(widget->width(), hint.width())
            << name << " x" << factor << ": " << text.toStdString();
        EXPECT_GE(widget->height(), hint.height())
            << name << " x" << factor << ": " << text.toStdString();
    }
    dialog->hide();
}

TEST(DialogTexts, FitAtNormalAndLargerFonts) {
    // The copy dialog starts copying once shown; its messages go to the scripted service.
    ScriptedDialogService messages;
    QTemporaryDir folder;
    const FormatRegistry formats;
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QWidget>()>>> dialogs = {
        {"compression", [] { return std::make_unique<frmImageQuality>(85); }},
        {"associations",
         [&] { return std::make_unique<FrmFileAss>(formats, folder.path() + u'/'); }},
        {"about",
         [] {
             return std::make_unique<frmAbout>(QStringLiteral("Orv View"), QStringLiteral("1.0.94"),
                                               [] {});
         }},
        {"copy",
         [&] {
             return std::make_unique<frmCopyTo>(folder.filePath(QStringLiteral("a.png")),
                                                folder.filePath(QStringLiteral("b.png")));
         }},
        {"slide delay", [] { return std::make_unique<frmSlideTime>(5000); }},
        {"filter pack",
         [] {
             filterpack::subComm::PluginPicture = NewPlainPicture(24, 16);
             filterpack::subComm::PluginPicture.fill(Qt::gray);
             return std::make_unique<filterpack::frmMain>(nullptr);
         }},
    };
    for (const double factor : {1.0, 1.5}) {
        const FontScale scale(factor);
        for (const auto& [name, make] : dialogs) {
            const std::unique_ptr<QWidget> dialog = make();
            ExpectTextsFit(dialog.get(), name, factor);
        }
    }
}

} // namespace
} // namespace orv::viewer
