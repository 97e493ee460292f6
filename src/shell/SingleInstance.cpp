#include "shell/SingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <cstdio>

namespace {

constexpr char kActivate[] = "activate\n";
constexpr int kConnectTimeoutMs = 1000;

// The peer of a local socket must be this user: a socket that another user
// put under our name is neither obeyed nor told anything.
bool PeerIsThisUser(const QLocalSocket& socket) {
  ucred cred{};
  socklen_t size = sizeof cred;
  const int fd = static_cast<int>(socket.socketDescriptor());
  if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
  return cred.uid == getuid();
}

// A folder only this user can enter: made with mode 0700 when missing; an
// existing one must be a real folder (no link) of this user, and is made
// 0700 when it is wider. False when the folder cannot be had.
bool PrivateFolder(const QString& folder) {
  const QByteArray host = QFile::encodeName(folder);
  if (mkdir(host.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(host.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
    return false;
  }
  return (st.st_mode & 077) == 0 || chmod(host.constData(), 0700) == 0;
}

// Where the local server puts the socket of a name: a path as it is, a bare
// name in the temporary folder.
QString SocketPath(const QString& name) {
  return name.startsWith(QLatin1Char('/')) ? name : QDir::tempPath() + QLatin1Char('/') + name;
}

// Clears the name for listening: nothing there, or a socket of this user
// (nobody answered on it, so it is a stale one of a copy that did not end
// cleanly), which is removed. Anything else (a file, another user's socket)
// is left where it is and the name is not used: the local server would
// rename its own socket over it.
bool ClearStaleSocket(const QString& name) {
  const QByteArray host = QFile::encodeName(SocketPath(name));
  struct stat st {};
  if (lstat(host.constData(), &st) != 0) return errno == ENOENT;
  if (!S_ISSOCK(st.st_mode) || st.st_uid != getuid()) return false;
  return unlink(host.constData()) == 0;
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerName() {
  const QString custom = qEnvironmentVariable("NERLO_INSTANCE_NAME");
  if (!custom.isEmpty()) return custom;
  const QString name = QStringLiteral("nerlo-%1").arg(getuid());
  // The per-user runtime folder is private to the user.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty()) return runtime + QLatin1Char('/') + name;
  // Without it, a folder of the user's own with mode 0700: a shared name in
  // the temporary folder could be taken by another user. The temporary
  // folder first (socket paths are short there), else the cache folder.
  QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
  if (cache.isEmpty()) cache = QDir::homePath() + QStringLiteral("/.cache");
  for (const QString& parent : {QDir::tempPath(), cache}) {
    const QString folder = parent + QLatin1Char('/') + name;
    if (!parent.isEmpty() && PrivateFolder(folder)) return folder + QStringLiteral("/instance");
  }
  return {};
}

bool SingleInstance::ActivateRunning() {
  const QString name = ServerName();
  if (name.isEmpty()) return false;
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  if (!PeerIsThisUser(socket)) return false;
  socket.write(kActivate);
  socket.waitForBytesWritten(kConnectTimeoutMs);
  socket.disconnectFromServer();
  return true;
}

bool SingleInstance::Listen(std::function<void()> onActivate) {
  onActivate_ = std::move(onActivate);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  const QString name = ServerName();
  // ActivateRunning came first: nobody answers on the name.
  if (name.isEmpty() || !ClearStaleSocket(name) || !server_->listen(name)) {
    // The program runs on; only a second copy will not find this one.
    const QString reason = name.isEmpty() ? QStringLiteral("no folder of this user's own for it")
                           : server_->isListening() || server_->errorString().isEmpty()
                               ? QStringLiteral("something else is there")
                               : server_->errorString();
    std::fprintf(stderr, "nerlo: can't listen for a second copy on %s: %s\n",
                 qPrintable(name.isEmpty() ? QStringLiteral("a private socket") : name),
                 qPrintable(reason));
    return false;
  }
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
      connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
      if (!PeerIsThisUser(*client)) {
        client->abort();
        continue;
      }
      connect(client, &QLocalSocket::readyRead, this, [this, client] {
        // One short line is all a second copy sends; anything else is not
        // a request of ours. Every whole line that came in is taken now:
        // bytes left behind would not raise readyRead again, so an overlong
        // tail after a line would never be seen and the client never dropped.
        while (client->canReadLine()) {
          const QByteArray line = client->readLine(64);
          if (line == kActivate && onActivate_) onActivate_();
        }
        if (client->bytesAvailable() > 64) client->abort();
      });
    }
  });
  return true;
}
