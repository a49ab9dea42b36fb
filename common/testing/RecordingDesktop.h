#pragma once
// A desktop for tests: records the file-manager and open calls and answers as told. While it
// exists it is the process-wide desktop.

#include "common/Shell.h"

#include <QList>
#include <QStringList>
#include <QUrl>

namespace orv {

class RecordingDesktop : public DesktopServices {
public:
    RecordingDesktop() : m_previous(SetDesktopServices(this)) {}
    ~RecordingDesktop() override { SetDesktopServices(m_previous); }
    RecordingDesktop(const RecordingDesktop&) = delete;
    RecordingDesktop& operator=(const RecordingDesktop&) = delete;

    bool ShowItems(const QStringList& uris, const QString&) override {
        shownItems.append(uris);
        return fileManagerAnswers;
    }
    bool OpenUrl(const QUrl& url) override {
        opened.append(url);
        return openAnswers;
    }

    // Whether a file manager answers ShowItems, and whether OpenUrl finds an application.
    bool fileManagerAnswers = true;
    bool openAnswers = true;
    QList<QStringList> shownItems;
    QList<QUrl> opened;

private:
    DesktopServices* m_previous = nullptr;
};

} // namespace orv
