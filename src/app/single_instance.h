#pragma once
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// One running program per user: a lock file and a local socket in the
// user's runtime directory. A second start hands its file to the first.
class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // directory empty: the user's runtime directory.
    explicit TSingleInstance(const QString& directory = {});
    ~TSingleInstance() override;

    // True when this is the only instance; it then listens for hand-overs.
    bool Acquire();
    // Sends a file (absolute path, or empty) to the running instance; false
    // when it cannot be reached.
    bool HandOver(const QString& file) const;

    QString LockPath() const;
    QString SocketPath() const;

signals:
    void FileHandedOver(const QString& file);

private:
    void ReadHandOver();

    QString directory_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
