// The plug-in host: the Plugins submenu filled from the plug-in folder, the results of a
// plug-in run, the repeat memory, and the filter pack run through the viewer.

#include "ViewerFixture.h"
#include "common/Files.h"
#include "picturebox/imaging/cImageProcessDIB.h"
#include "tests/support/ModalDialog.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv::viewer {
namespace {

using testing::ViewerTest;

// Flips the three channels and makes alpha opaque, e.g. (10, 200, 255) becomes (245, 55, 0);
// inverting plug-ins are checked against this.
QRgb Inverted(QRgb c) {
    return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c));
}

// Adds helpers to install test plug-ins into the viewer's plug-in folder under programDir, read
// counters they export, and look up Plugins submenu items.
class PluginHostTest : public ViewerTest {
protected:
    QString PluginFolder() const { return programDir.filePath(QStringLiteral("plugins")); }

    // Copies a test plug-in (or the filter pack, from the build's plug-in folder) into the
    // viewer's plug-in folder, under its own name or asName.
    void Install(const QString& name, const QString& asName = {}) {
        // mkpath also succeeds when the folder exists, so several installs in one test are fine.
        QDir().mkpath(PluginFolder());
        // The filter pack comes from the build's plug-in folder under ORV_BIN_DIR, every other
        // name from the test plug-in folder fixed at build time.
        const QString builtFolder =
            name == QLatin1String("OrvViewFilterPack")
                ? qEnvironmentVariable("ORV_BIN_DIR") + QStringLiteral("/plugins")
                : QStringLiteral(ORV_TEST_PLUGIN_DIR);
        const QString source = builtFolder + QLatin1Char('/') + name + QStringLiteral(".so");
        const QString target = PluginFolder() + QLatin1Char('/') +
                               (asName.isEmpty() ? name : asName) + QStringLiteral(".so");
        // An ASSERT in a void helper returns only from Install, not from the test; the message
        // names the source that failed.
        ASSERT_TRUE(QFile::copy(source, target)) << source.toStdString();
    }

    // A counter exported by an installed test plug-in (the loaded copy the viewer uses).
    int Counter(const QString& name, const char* counter) {
        const QString path = PluginFolder() + QLatin1Char('/') + name + QStringLiteral(".so");
        // RTLD_NOLOAD finds a library only if it is already loaded and never loads it, so a null
        // handle means the viewer never loaded this file.
        void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(library, nullptr) << "not loaded: " << path.toStdString();
        if (library == nullptr) {
            return -1;
        }
        // The counter is read by calling an exported function taking nothing and returning int.
        const auto read = reinterpret_cast<int (*)()>(dlsym(library, counter));
        const int value = read();
        // This only drops the reference taken by the NOLOAD open; the viewer's own handle keeps
        // the library loaded.
        dlclose(library);
        return value;
    }

    static QAction* Item(frmMain& window, int index) {
        // Items are named mnuPlugin(0), mnuPlugin(1) and so on; the first missing index gives
        // null, which the tests use to find the end of the list.
        return window.Menus().Action(QStringLiteral("mnuPlugin(%1)").arg(index));
    }
};

// Plugins stays disabled both without the folder and with an empty one created after start and
// loaded again.
TEST_F(PluginHostTest, AMissingOrEmptyFolderLeavesPluginsDisabled) {
    auto window = Start(AddPicture(QStringLiteral("a.png")));
    ASSERT_TRUE(window);
    QAction* plugins = window->Menus().Action(QStringLiteral("mnuPlugins"));
    EXPECT_FALSE(plugins->isEnabled());
    QDir().mkpath(PluginFolder());
    window->LoadPlugins();
    EXPECT_FALSE(plugins->isEnabled());
    // Even with no plug-ins, item 0 exists with the caption plg, and there is no item 1.
    EXPECT_EQ(Item(*window, 0)->text(), QStringLiteral("plg"));
    EXPECT_EQ(Item(*window, 1), nullptr);
}

TEST_F(PluginHostTest, UsableLibrariesBecomeItemsInListingOrderWithoutGaps) {
    // Of these, only TestInvert and TestErrorFive are expected to become items below.
    for (const char* name : {"TestInvert", "TestWrongAbi", "TestThrowInEntry", "TestNoEntryPoint",
                             "TestCannotCreate", "TestNoName", "TestErrorFive"}) {
        Install(QString::fromLatin1(name));
    }
    // A plug-in under another file name answers no object for that class identifier.
    Install(QStringLiteral("TestInvert"), QStringLiteral("Renamed"));
    // A .so name that is not a library at all must be skipped without stopping the listing.
    QFile garbage(PluginFolder() + QStringLiteral("/Garbage.so"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a library");
    garbage.close();

    auto window = Start(AddPicture(QStringLiteral("a.png")));
    ASSERT_TRUE(window);
    QStringList expected;
    // The expected order is the folder's listing order as ListFolderEntries returns it, kept to
    // the two usable names with the three-character ".so" cut off.
    for (const QString& name : ListFolderEntries(PluginFolder(), QStringLiteral("*.so"))) {
        if (name == QLatin1String("TestInvert.so") || name == QLatin1String("TestErrorFive.so")) {
            expected << name.chopped(3);
        }
    }
    ASSERT_EQ(expected.size(), 2);
    const auto captionOf = [](const QString& name) {
        return name == QLatin1String("TestInvert") ? QStringLiteral("Invert Test")
                                                   : QStringLiteral("Error Test");
    };
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(Item(*window, i), nullptr);
        EXPECT_EQ(Item(*window, i)->text(), captionOf(expected[i]));
        // The item data is the class identifier, base name plus .clsMain, which a trigger uses to
        // make the object (a wrong one gives the error checked later).
        EXPECT_EQ(Item(*window, i)->data().toString(), expected[i] + QStringLiteral(".clsMain"));
        EXPECT_TRUE(Item(*window, i)->isVisible());
    }
    EXPECT_EQ(Item(*window, 2), nullptr);
    EXPECT_TRUE(window->Menus().Action(QStringLiteral("mnuPlugins"))->isEnabled());
    // Every object made while listing was given back, the refused one of another ABI included.
    for (const char* name : {"TestInvert", "TestWrongAbi", "TestErrorFive", "TestCannotCreate"}) {
        EXPECT_EQ(Counter(QString::fromLatin1(name), "OrvTestPluginLiveObjects"), 0) << name;
    }

    // Listing again after a library went away: one item, no leftovers.
    ASSERT_TRUE(
        QFile::remove(PluginFolder() + QLatin1Char('/') + expected[0] + QStringLiteral(".so")));
    // Reloading rebuilds the submenu, so the removed library's item is gone and the remaining one
    // moves to index 0.
    window->LoadPlugins();
    EXPECT_EQ(Item(*window, 0)->text(), captionOf(expected[1]));
    EXPECT_EQ(Item(*window, 1), nullptr);
    // A single action in the submenu shows no stale item from the first listing is left hidden.
    EXPECT_EQ(window->Menus().Menu(QStringLiteral("mnuPlugins"))->actions().size(), 1);
}

TEST_F(PluginHostTest, ShowResultsReplaceThePictureOrReportWithoutChangingIt) {
    struct Case {
        const char* plugin;
        bool replaced;
        const char* message; // "" when none
        // The message box style expected with the message, 0 when there is none.
        int32_t style;
    };
    // Only TestInvert replaces the picture; every other case must leave the picture and the repeat
    // memory unchanged, with the message given or none.
    const Case cases[] = {
        {"TestInvert", true, "", 0},
        {"TestCancel", false, "", 0},
        {"TestErrorFive", false, "Error processing plugin, code 5", kMbOKOnly},
        {"TestThrowInShow", false, "The plug-in failed: broken on purpose\r\nCode 440",
         kMbCritical},
        {"TestMalformedResult", false, "Invalid picture\r\nCode 481", kMbCritical},
        {"TestShortBuffer", false, "Invalid picture\r\nCode 481", kMbCritical},
        {"TestUnmappedRowsV1", false, "Invalid picture\r\nCode 481", kMbCritical},
    };
    for (const Case& c : cases) {
        Install(QString::fromLatin1(c.plugin));
    }
    // The picture is 20 by 10, so pixel (3, 4) checked below lies inside it.
    auto window = Start(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    // A filter sets the repeat memory that only a finished plug-in run may change.
    window->Menus().Action(QStringLiteral("mnuBlur"))->trigger();
    QAction* repeat = window->Menus().Action(QStringLiteral("mnuRepeatLastFilter"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugin);
        int index = -1;
        // Items are found by class identifier, not by position, since their order follows the
        // folder listing.
        for (int i = 0; Item(*window, i) != nullptr; ++i) {
            if (Item(*window, i)->data().toString() == QLatin1String(c.plugin) + ".clsMain") {
                index = i;
            }
        }
        ASSERT_GE(index, 0);
        const orv::Picture before = window->Picture()->GetPicture();
        dialogs.ClearCalls();
        // Blur is set again before each case so that a successful case such as TestInvert does not
        // carry its repeat memory into the next one.
        window->SetLastFilter(eBlur, false);
        // Refreshes the repeat item's caption to match the reset memory.
        window->SetRepeatFilterMenu();
        Item(*window, index)->trigger();

        const orv::Picture after = window->Picture()->GetPicture();
        ASSERT_EQ(after.size(), before.size());
        // Replaced means inverted, e.g. a pixel (100, 50, 0) would read (155, 205, 255); otherwise
        // it is unchanged.
        EXPECT_EQ(after.pixel(3, 4),
                  c.replaced ? Inverted(before.pixel(3, 4)) : before.pixel(3, 4));
        EXPECT_EQ(window->LastFilterIsPlugin(), c.replaced);
        // After success LastFilter holds the item index rather than a filter value; otherwise it
        // stays eBlur.
        EXPECT_EQ(window->LastFilter(), c.replaced ? index : int32_t{eBlur});
        EXPECT_EQ(repeat->text(),
                  c.replaced ? Item(*window, index)->text() : QStringLiteral("Blur"));
        // An empty message means no dialog may be shown at all.
        if (*c.message == '\0') {
            EXPECT_TRUE(dialogs.Calls().isEmpty());
        } else {
            ASSERT_EQ(dialogs.Calls().size(), 1);
            EXPECT_EQ(dialogs.Calls()[0].text, QString::fromLatin1(c.message));
            EXPECT_EQ(dialogs.Calls()[0].style, c.style);
        }
        // Whatever the outcome, the object made for this run must have been released.
        EXPECT_EQ(Counter(QString::fromLatin1(c.plugin), "OrvTestPluginLiveObjects"), 0);
    }
}

// A plug-in that takes the viewer down while the menu is built (here in a child process) is
// left out from then on, with a message naming it and how to re-enable it; the others stay.
TEST_F(PluginHostTest, APluginWhoseLoadNeverFinishedIsLeftOutWithAMessage) {
    Install(QStringLiteral("TestInvert"));
    auto window = Start(AddPicture(QStringLiteral("a.png")));
    ASSERT_TRUE(window);
    Install(QStringLiteral("TestCrashInName"));
    // The crashing load runs in a forked child so the test's own viewer survives; the parent's
    // next load can learn of the crash only from something the child left outside its own memory.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        window->LoadPlugins();
        // Reached only if loading did not crash; _exit skips atexit handlers and static
        // destructors in the forked copy.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must have died from a signal, so the plug-in really crashed while the menu was
    // built.
    ASSERT_TRUE(WIFSIGNALED(status));

    dialogs.ClearCalls();
    // The parent's reload leaves TestCrashInName out with one message while TestInvert stays as
    // item 0.
    window->LoadPlugins();
    EXPECT_EQ(Item(*window, 0)->text(), QStringLiteral("Invert Test"));
    EXPECT_EQ(Item(*window, 1), nullptr);
    ASSERT_EQ(dialogs.Calls().size(), 1);
    EXPECT_TRUE(dialogs.Calls()[0].text.startsWith(
        QStringLiteral("The plug-in TestCrashInName.so did not finish loading")));
    EXPECT_TRUE(dialogs.Calls()[0].text.contains(QStringLiteral("[Plugins Loading]")));
    EXPECT_EQ(dialogs.Calls()[0].style, kMbExclamation);
}

TEST_F(PluginHostTest, RepeatRunsThePluginAgainWithAFreshObject) {
    Install(QStringLiteral("TestInvert"));
    auto window = Start(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    const QRgb original = window->Picture()->GetPicture().pixel(0, 0);
    Item(*window, 0)->trigger();
    EXPECT_EQ(window->Picture()->GetPicture().pixel(0, 0), Inverted(original));
    // Ctrl+F repeats the last filter; inverting twice gives back the original pixel, so the
    // plug-in really ran again, and the zero count shows that run's object was released too.
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(window->Picture()->GetPicture().pixel(0, 0), original);
    EXPECT_EQ(Counter(QStringLiteral("TestInvert"), "OrvTestPluginLiveObjects"), 0);
}

TEST_F(PluginHostTest, APluginsOwnResultBufferIsTakenAndGivenBack) {
    Install(QStringLiteral("TestHalfWidth"));
    auto window = Start(AddPicture(QStringLiteral("a.png"), 20, 10));
    ASSERT_TRUE(window);
    const QRgb original = window->Picture()->GetPicture().pixel(9, 9);
    // TestHalfWidth hands back its own buffer, turning the 20 by 10 picture into 10 by 10 with
    // pixel (9, 9) inverted.
    Item(*window, 0)->trigger();
    EXPECT_EQ(window->Picture()->OrgPictureWidth(), 10);
    EXPECT_EQ(window->Picture()->OrgPictureHeight(), 10);
    EXPECT_EQ(window->Picture()->GetPicture().pixel(9, 9), Inverted(original));
    // The host gave the plug-in's buffer back exactly once.
    EXPECT_EQ(Counter(QStringLiteral("TestHalfWidth"), "OrvTestPluginReleasedBuffers"), 1);
}

TEST_F(PluginHostTest, AnItemWhoseObjectCannotBeMadeIsAnErrorNotACrash) {
    Install(QStringLiteral("TestInvert"));
    auto window = Start(AddPicture(QStringLiteral("a.png")));
    ASSERT_TRUE(window);
    // A loaded library keeps serving its item; one that was never there cannot.
    Item(*window, 0)->setData(QStringLiteral("Missing.clsMain"));
    const QRgb original = window->Picture()->GetPicture().pixel(0, 0);
    Item(*window, 0)->trigger();
    ASSERT_EQ(dialogs.Calls().size(), 1);
    EXPECT_EQ(dialogs.Calls()[0].text,
              QStringLiteral("Cannot create the plug-in object Missing.clsMain\r\nCode 429"));
    EXPECT_EQ(dialogs.Calls()[0].style, kMbCritical);
    EXPECT_EQ(window->Picture()->GetPicture().pixel(0, 0), original);
}

// Presses a button of the plug-in's dialog once it is shown, noting what its preview shows.
orv::testing::ModalDialogDriver PressInDialog(const QString& buttonText, orv::Picture& preview) {
    // Runs when the plug-in's dialog is shown; preview is captured by reference, so the caller's
    // Picture must outlive the driver, and an ASSERT here returns only from this lambda.
    return orv::testing::ModalDialogDriver([buttonText, &preview](QDialog& dialog) {
        const auto* picture = dialog.findChild<orv::OrvPicture*>(QStringLiteral("OrvPicture1"));
        ASSERT_NE(picture, nullptr);
        preview = picture->GetPicture();
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == buttonText) {
                button->click();
                return;
            }
        }
        // No button with that text fails the test.
        FAIL() << "no button " << buttonText.toStdString();
    });
}

TEST_F(PluginHostTest, FilterPackOkHandsBackThePreviewAtFullSizeAndCancelChangesNothing) {
    Install(QStringLiteral("OrvViewFilterPack"));
    // A picture with detail, which every effect changes.
    QImage pattern(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            // The channels differ from pixel to pixel, e.g. at (10, 3): 403 % 256 = 147, 30 and
            // 159.
            pattern.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (y * 53) % 256));
        }
    }
    const QString path = picturesDir.filePath(QStringLiteral("pattern.png"));
    ASSERT_TRUE(pattern.save(path, "PNG"));
    auto window = Start(path);
    ASSERT_TRUE(window);
    ASSERT_EQ(Item(*window, 0)->text(), QStringLiteral("Orv Plugin Demo"));
    EXPECT_EQ(Item(*window, 0)->data().toString(), QStringLiteral("OrvViewFilterPack.clsMain"));
    const orv::Picture original = window->Picture()->GetPicture();

    orv::Picture preview;
    {
        // Scoped so the Cancel driver ends before the OK driver is made.
        const auto cancel = PressInDialog(QStringLiteral("&Cancel"), preview);
        Item(*window, 0)->trigger();
    }
    EXPECT_EQ(window->Picture()->GetPicture(), original);
    // Cancel leaves both the picture and the repeat memory untouched.
    EXPECT_FALSE(window->LastFilterIsPlugin());

    const auto ok = PressInDialog(QStringLiteral("&OK"), preview);
    Item(*window, 0)->trigger();
    const orv::Picture result = window->Picture()->GetPicture();
    EXPECT_EQ(result.size(), QSize(300, 200));
    // The result matches what the dialog's preview showed, at the picture's full 300 by 200 size.
    EXPECT_EQ(result, preview);
    EXPECT_NE(result, original);
    EXPECT_TRUE(window->LastFilterIsPlugin());
    EXPECT_EQ(window->Menus().Action(QStringLiteral("mnuRepeatLastFilter"))->text(),
              QStringLiteral("Orv Plugin Demo"));
    EXPECT_TRUE(dialogs.Calls().isEmpty());
}

} // namespace
} // namespace orv::viewer
