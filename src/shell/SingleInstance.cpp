#include "shell/SingleInstance.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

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

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerName() {
  const QString custom = qEnvironmentVariable("NERLO_INSTANCE_NAME");
  if (!custom.isEmpty()) return custom;
  const QString name = QStringLiteral("nerlo-%1").arg(getuid());
  // The per-user runtime folder is private to the user; without it the
  // socket goes to the temporary folder.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return runtime.isEmpty() ? name : runtime + QLatin1Char('/') + name;
}

bool SingleInstance::ActivateRunning() {
  QLocalSocket socket;
  socket.connectToServer(ServerName());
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
  if (!server_->listen(ServerName())) {
    // Nobody answered on the name (ActivateRunning came first), so the
    // socket file is a stale one of a copy that did not end cleanly.
    QLocalServer::removeServer(ServerName());
    if (!server_->listen(ServerName())) return false;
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
        // a request of ours.
        if (!client->canReadLine()) {
          if (client->bytesAvailable() > 64) client->abort();
          return;
        }
        const QByteArray line = client->readLine(64);
        if (line == kActivate && onActivate_) onActivate_();
      });
    }
  });
  return true;
}
