#pragma once
// A viewer under test: a temporary program folder holding the toolbar icons, a folder of
// pictures, the scripted dialog service, and main windows started on a command line.

#include "common/testing/ScriptedDialogService.h"
#include "picturebox/control/OrvPicture.h"
#include "picturebox/document/PictureLoader.h"
#include "scrollbar/ScrollBar.h"
#include "viewer/frmMain.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace orv::viewer::testing {

class ViewerTest : public ::testing::Test {
protected:
    ViewerTest();

    // Writes a width x height PNG into the pictures folder; returns its path.
    QString AddPicture(const QString& name, int width = 8, int height = 6);
    // A main window started on the command text; nullptr when start-up ended the program.
    std::unique_ptr<frmMain> Start(const QString& commandLine);
    // The same, on an argument vector as the program passes it.
    std::unique_ptr<frmMain> StartWithArguments(const QStringList& arguments);

    // Windows started from now on wait for each picture as it is requested (the tests of
    // the asynchronous loading turn this off).
    bool waitForPictures = true;
    // The loader of the next window started; none makes the window start its own.
    std::shared_ptr<PictureLoader> startLoader;
    QTemporaryDir programDir;
    QTemporaryDir picturesDir;
    ScriptedDialogService dialogs;
};

} // namespace orv::viewer::testing
