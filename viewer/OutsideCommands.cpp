/*
 * Carries execute commands between viewer processes over a per-user local socket.
 * OutsideCommandServer drops connections from other users and collects each connection's bytes in
 * m_buffers until one length-prefixed message is complete. It then acknowledges the message and
 * only afterwards emits Execute. SendOutsideCommand is the matching client and waits for that
 * acknowledgement. The free helpers turn a command into a path and test files against the loadable
 * patterns.
 */
#include "viewer/OutsideCommands.h"

#include "common/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>
#include <sys/socket.h>
#include <unistd.h>

namespace orv::viewer {
namespace {

// The single reply byte; the client treats any other byte as failure.
constexpr char kAcknowledge = 1;
constexpr int kHeaderBytes = 4;

} // namespace

QString OutsideCommandSocketPath(const QString& application, const QString& topic) {
    // Qt makes the runtime folder (and checks that it is the user's own, mode 0700) when
    // XDG_RUNTIME_DIR is not set.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    QString name = application + QLatin1Char('.') + topic;
    // A slash in the application or topic would add a folder level, so it becomes an underscore:
    // "A/B" and "System" give "A_B.System".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder + QLatin1Char('/') + name;
}

bool IsSupportedFile(const QString& path, const QString& pattern) {
    return pattern.contains(ExtensionOfPath(path, true), Qt::CaseInsensitive);
}

QString PathOfExecuteCommand(const QString& command) {
    const QString text = command.trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        return text.mid(1, text.size() - 2);
    }
    return text;
}

QString FoldedMessages::Take() {
    QStringList listed = m_texts.mid(0, kListed);
    if (m_texts.size() > kListed) {
        listed << QStringLiteral("(and %1 more)").arg(m_texts.size() - kListed);
    }
    m_texts.clear();
    return listed.join(QStringLiteral("\r\n\r\n"));
}

bool PeerIsSameUser(const QLocalSocket& socket) {
    const qintptr descriptor = socket.socketDescriptor();
    if (descriptor < 0) {
        return false;
    }
    // The peer's process, user and group as the kernel recorded them; a failed query counts as
    // another user.
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) !=
        0) {
        return false;
    }
    return credentials.uid == getuid();
}

OutsideCommandServer::OutsideCommandServer(QObject* parent) : QObject(parent) {
    // UserAccessOption creates the socket file for its owner only.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &OutsideCommandServer::OnNewConnection);
}

OutsideCommandServer::~OutsideCommandServer() {
    // A connection still open (another viewer's probe, a slow sender) is closed without telling
    // this object, whose members are gone by the time its children are deleted.
    for (QLocalSocket* socket : m_buffers.keys()) {
        socket->disconnect(this);
        socket->abort();
    }
    m_server.close();
}

bool OutsideCommandServer::Listen(const QString& path) {
    m_error.clear();
    // Qt moves the new socket into place over whatever is there, so a socket already at the
    // path is looked at first: a running viewer answers on it, a stale one does not.
    if (QFileInfo::exists(path)) {
        QLocalSocket probe;
        probe.connectToServer(path);
        // Waits at most half a second for a live owner of the old socket.
        if (probe.waitForConnected(500)) {
            probe.abort();
            m_error = QStringLiteral("Another viewer serves ") + path;
            return false;
        }
        QLocalServer::removeServer(path);
    }
    if (!m_server.listen(path)) {
        m_error = m_server.errorString();
        return false;
    }
    return true;
}

void OutsideCommandServer::OnNewConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        // Connections from another user are closed at once and never get a buffer.
        if (!PeerIsSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_buffers.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        // A sender that does not finish in time is cut off.
        QTimer::singleShot(kReadTimeoutMs, socket, [socket] { socket->abort(); });
        // Bytes already waiting are handled now rather than left for a later readyRead.
        if (socket->bytesAvailable() > 0) {
            OnReadyRead(socket);
        }
    }
}

// Appends whatever arrived, then waits for the four header bytes. A length above kMaxCommandBytes,
// or more bytes than header plus length, aborts the connection, so a connection carries exactly
// one message. Example: header 0,0,0,5 followed by "hello" makes nine bytes and the command
// "hello".
void OutsideCommandServer::OnReadyRead(QLocalSocket* socket) {
    auto buffer = m_buffers.find(socket);
    if (buffer == m_buffers.end()) {
        return;
    }
    buffer->append(socket->readAll());
    if (buffer->size() < kHeaderBytes) {
        return;
    }
    const quint32 length = qFromBigEndian<quint32>(buffer->constData());
    if (length > static_cast<quint32>(kMaxCommandBytes) ||
        buffer->size() > kHeaderBytes + static_cast<qsizetype>(length)) {
        socket->abort();
        return;
    }
    if (buffer->size() < kHeaderBytes + static_cast<qsizetype>(length)) {
        return;
    }
    const QString command = QString::fromUtf8(buffer->mid(kHeaderBytes));
    // The buffer goes before replying, so nothing further from this socket is read. The
    // acknowledgement is sent before Execute, so the sender does not wait while the command runs.
    m_buffers.erase(buffer);
    socket->write(&kAcknowledge, 1);
    socket->flush();
    socket->disconnectFromServer();
    emit Execute(command);
}

// Refuses text over kMaxCommandBytes before connecting and checks that the server runs as this
// user too. It then writes header and text and waits for the single reply byte, with each wait
// bounded by timeoutMs.
bool SendOutsideCommand(const QString& path, const QString& command, int timeoutMs) {
    const QByteArray text = command.toUtf8();
    if (text.size() > kMaxCommandBytes) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs) || !PeerIsSameUser(socket)) {
        return false;
    }
    char header[kHeaderBytes];
    qToBigEndian<quint32>(static_cast<quint32>(text.size()), header);
    socket.write(header, kHeaderBytes);
    socket.write(text);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            return false;
        }
    }
    char reply = 0;
    return socket.read(&reply, 1) == 1 && reply == kAcknowledge;
}

} // namespace orv::viewer
