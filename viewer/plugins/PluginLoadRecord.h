#pragma once
// A note in the settings store, kept while a plug-in library is being loaded and asked for its
// name: when loading it takes the viewer down, the note is still there at the next start, and
// that plug-in is left out (with a message) instead of taking the viewer down again. The note
// names the library's file with its size and modification time, so that a new version of the
// plug-in is tried again; removing the note by hand re-enables the same file.

#include <QString>

namespace orv::viewer {

class PluginLoadRecord {
public:
    // application: the settings store's program name.
    explicit PluginLoadRecord(QString application);

    // True when a load of this very file was begun and never ended.
    bool Unfinished(const QString& libraryPath) const;
    // Notes the load before it begins; false when the note cannot be written.
    bool Begin(const QString& libraryPath);
    // Removes the note once the load has ended, however it ended.
    void End(const QString& libraryPath);

    // The message that a plug-in is left out, naming it and how to re-enable it.
    QString SkippedMessage(const QString& libraryPath) const;

    // The settings section holding the notes.
    static QString Section();

private:
    QString m_application;
};

} // namespace orv::viewer
