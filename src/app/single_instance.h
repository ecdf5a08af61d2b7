#pragma once
#include <QLockFile>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;

// One running program per user: a lock file and a local socket in a
// directory private to the user. A second start hands its files to the
// first. Without such a directory every start runs on its own.
class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // directory empty: PrivateDirectory().
    explicit TSingleInstance(const QString& directory = {});
    ~TSingleInstance() override;

    // True when this is the only instance; it then listens for hand-overs.
    bool Acquire();
    // Sends files (absolute paths) to the running instance, which opens each
    // in its own window; false when it cannot be reached.
    bool HandOver(const QStringList& files) const;

    QString LockPath() const;
    QString SocketPath() const;

    // $XDG_RUNTIME_DIR, else "tamsora-<uid>" in $TMPDIR or /tmp (made with
    // mode 0700 when missing), when it is a directory of this user's that
    // is closed to others; empty when neither is.
    static QString PrivateDirectory();

signals:
    void FileHandedOver(const QString& file);

private:
    void ReadHandOver();
    // The files of a hand-over as they arrive, per connection.
    QHash<QObject*, QStringList> pending_;

    QString directory_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
