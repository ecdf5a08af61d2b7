#include "single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kHandOverTimeoutMs = 3000;

QString UserTag() { return QStringLiteral("tamsora-%1").arg(::getuid()); }

// A directory no other user can put anything into: no link, this user's,
// closed to the group and others.
bool IsPrivateDirectory(const QByteArray& path) {
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

}  // namespace

QString TSingleInstance::PrivateDirectory() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateDirectory(runtime)) return QString::fromLocal8Bit(runtime);
    QByteArray temporary = qgetenv("TMPDIR");
    if (temporary.isEmpty()) temporary = "/tmp";
    const QByteArray own = temporary + "/" + UserTag().toLocal8Bit();
    ::mkdir(own.constData(), 0700);
    return IsPrivateDirectory(own) ? QString::fromLocal8Bit(own) : QString();
}

TSingleInstance::TSingleInstance(const QString& directory) : directory_(directory) {
    if (directory_.isEmpty()) directory_ = PrivateDirectory();
}

TSingleInstance::~TSingleInstance() {
    if (server_) server_->close();
}

QString TSingleInstance::LockPath() const { return QDir(directory_).filePath(UserTag() + QStringLiteral(".lock")); }

QString TSingleInstance::SocketPath() const {
    return QDir(directory_).filePath(UserTag() + QStringLiteral(".socket"));
}

bool TSingleInstance::Acquire() {
    if (directory_.isEmpty()) return true;
    lock_ = std::make_unique<QLockFile>(LockPath());
    // The lock is held for the whole run: it is stale only when its process is gone.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) return false;
    // A killed instance leaves its socket behind.
    QLocalServer::removeServer(SocketPath());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &TSingleInstance::ReadHandOver);
    server_->listen(SocketPath());
    return true;
}

bool TSingleInstance::HandOver(const QStringList& files) const {
    if (directory_.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(kHandOverTimeoutMs)) return false;
    // One file a line; an empty line ends the list.
    for (const QString& file : files) socket.write(file.toUtf8() + '\n');
    socket.write("\n");
    if (!socket.waitForBytesWritten(kHandOverTimeoutMs)) return false;
    // The running instance confirms that it took the file.
    if (!socket.waitForReadyRead(kHandOverTimeoutMs)) return false;
    return socket.readAll().startsWith("ok");
}

void TSingleInstance::ReadHandOver() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { pending_.remove(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // readyRead may bring part of a line or several lines; a partial line stays in the
            // socket's buffer until its end arrives.
            while (socket->canReadLine()) {
                const QString file = QString::fromUtf8(socket->readLine()).chopped(1);
                if (!file.isEmpty()) {
                    pending_[socket] << file;
                    continue;
                }
                const QStringList files = pending_.take(socket);
                socket->write("ok\n");
                socket->flush();
                // The zero timer lets this handler return before any slot runs, so opening windows
                // neither delays the answer nor happens inside the socket's signal.
                QTimer::singleShot(0, this, [this, files] {
                    for (const QString& each : files) emit FileHandedOver(each);
                });
            }
        });
    }
}
