#pragma once
// Commands from outside the viewer: the per-user local socket that stands for the "Orv View"
// execute service on the topic "System", its client used by "orvview --dde PATH", and the test
// that says whether a dropped or commanded file is one the viewer opens.
//
// The socket lies in the user's runtime folder (XDG_RUNTIME_DIR, mode 0700) and is created for
// the owner only; each connection must come from the same user (checked through the socket's
// peer credentials), send one message of at most kMaxCommandBytes within kReadTimeoutMs, and
// gets one byte of acknowledgement before the command is carried out. A socket left by a
// viewer that ended without removing it is taken over.
//
// Message: a 4-byte big-endian length, then the command text in UTF-8.

#include <QHash>
#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;

namespace orv::viewer {

inline constexpr int kMaxCommandBytes = 32 * 1024;
inline constexpr int kReadTimeoutMs = 2000;

// The socket path for an application's topic, e.g. ".../Orv View.System".
QString OutsideCommandSocketPath(const QString& application, const QString& topic);

// Whether a file is one the viewer opens: its extension with the dot occurs, letter case
// ignored, anywhere in the list of loadable patterns (a plain containment test, so a name
// without an extension passes too).
bool IsSupportedFile(const QString& path, const QString& pattern);

// The path an execute command names: the text without the one pair of double quotes around
// it. Quotes inside the name (a file called say "best".jpg) are part of it.
QString PathOfExecuteCommand(const QString& command);

// Error texts of outside commands that arrive while one of them is shown: they wait and are
// then shown together in one message, so that a flood of commands never stacks dialogs.
class FoldedMessages {
public:
    // At most this many texts are listed in one message; the rest are counted.
    static constexpr int kListed = 10;
    void Add(const QString& text) { m_texts << text; }
    bool IsEmpty() const { return m_texts.isEmpty(); }
    // The waiting texts as one message (emptying the queue).
    QString Take();

private:
    QStringList m_texts;
};

// Whether the other end of a connected local socket runs as this process's user.
bool PeerIsSameUser(const QLocalSocket& socket);

class OutsideCommandServer : public QObject {
    Q_OBJECT

public:
    explicit OutsideCommandServer(QObject* parent = nullptr);
    ~OutsideCommandServer() override;

    // Starts serving at path. False when another live viewer serves it already or the socket
    // cannot be made (ErrorString says why).
    bool Listen(const QString& path);
    bool IsListening() const { return m_server.isListening(); }
    // The socket path served, empty while not listening.
    QString FullServerName() const {
        return m_server.isListening() ? m_server.fullServerName() : QString();
    }
    // Stops serving and removes the socket.
    void Close() { m_server.close(); }
    QString ErrorString() const { return m_error; }

signals:
    // One execute command, after its sender was acknowledged.
    void Execute(const QString& command);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    QLocalServer m_server;
    QString m_error;
    QHash<QLocalSocket*, QByteArray> m_buffers;
};

// Sends one execute command to the viewer serving path. True when a viewer acknowledged it;
// false when none answers within timeoutMs (no socket, a stale one, another user's, a hung
// viewer).
bool SendOutsideCommand(const QString& path, const QString& command, int timeoutMs);

} // namespace orv::viewer
