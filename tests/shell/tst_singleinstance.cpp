// Two copies of the built program: the second tells the first to come forward
// and ends with 0; the first keeps running.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QProcess>
#include <QtTest>
#include <cstring>

#include "shell/SingleInstance.h"

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private slots:
  void secondCopyEnds();
  void strangerLineIgnored();
  void runningCopyMakesNoCoreFile();
  void fallbackFolderIsPrivate();
  void staleCleanUpRemovesOnlyASocketOfOurs();

 private:
  QProcessEnvironment Environment(const QTemporaryDir& dir) const;
  void StartFirst(QProcess& first, const QTemporaryDir& dir);
  static bool DroppedAfterOverlong(QLocalSocket& socket);
  static bool FirstCopyServes(const QTemporaryDir& dir);
};

// Sends bytes that are no request (too long for one, no line end) and waits
// until the first copy drops the connection: proof that it read them.
bool SingleInstanceTest::DroppedAfterOverlong(QLocalSocket& socket) {
  socket.write(QByteArray(200, 'x'));
  if (!socket.waitForBytesWritten(5000)) return false;
  return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(20000);
}

// The first copy still answers on its socket: its event loop runs and it
// handles connections after whatever it was sent before.
bool SingleInstanceTest::FirstCopyServes(const QTemporaryDir& dir) {
  QLocalSocket socket;
  socket.connectToServer(dir.filePath(QStringLiteral("instance")));
  if (!socket.waitForConnected(5000)) return false;
  return DroppedAfterOverlong(socket);
}

QProcessEnvironment SingleInstanceTest::Environment(const QTemporaryDir& dir) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("NERLO_REGISTRY"), dir.filePath(QStringLiteral("registry.reg")));
  env.insert(QStringLiteral("NERLO_INSTANCE_NAME"), dir.filePath(QStringLiteral("instance")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
  return env;
}

void SingleInstanceTest::StartFirst(QProcess& first, const QTemporaryDir& dir) {
  // A registry with the root and time-out set: no first-run dialog.
  QDir(dir.path()).mkpath(QStringLiteral("root"));
  QString root = dir.filePath(QStringLiteral("root"));
  root.replace(QLatin1Char('/'), QLatin1String("\\\\"));
  QFile reg(dir.filePath(QStringLiteral("registry.reg")));
  QVERIFY(reg.open(QIODevice::WriteOnly));
  reg.write(QStringLiteral("Windows Registry Editor Version 5.00\n\n"
                           "[HKEY_CURRENT_USER\\Software\\marnwick\\Nerlo]\n"
                           "\"TopDir\"=\"%1\"\n\"PassTimeOut\"=dword:00000005\n")
                .arg(root)
                .toUtf8());
  reg.close();
  first.setProcessEnvironment(Environment(dir));
  first.start(QStringLiteral(NERLO_BIN_DIR "/nerlo"), {});
  QVERIFY(first.waitForStarted());
  // The first copy listens once its socket exists.
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("instance"))), 20000);
}

void SingleInstanceTest::secondCopyEnds() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QProcess first;
  StartFirst(first, dir);

  QProcess second;
  second.setProcessEnvironment(Environment(dir));
  second.start(QStringLiteral(NERLO_BIN_DIR "/nerlo"), {QStringLiteral("-root=/elsewhere")});
  QVERIFY(second.waitForFinished(20000));
  QCOMPARE(second.exitStatus(), QProcess::NormalExit);
  QCOMPARE(second.exitCode(), 0);

  // The first copy took the request and goes on serving.
  QVERIFY(FirstCopyServes(dir));
  QCOMPARE(first.state(), QProcess::Running);
  // The second copy saved nothing: the registry still names the first root.
  QFile reg(dir.filePath(QStringLiteral("registry.reg")));
  QVERIFY(reg.open(QIODevice::ReadOnly));
  QVERIFY(!reg.readAll().contains("elsewhere"));

  first.terminate();
  QVERIFY(first.waitForFinished(10000));
}

void SingleInstanceTest::strangerLineIgnored() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QProcess first;
  StartFirst(first, dir);
  // A line that is not the request and an overlong one are dropped; the
  // program goes on.
  QLocalSocket socket;
  socket.connectToServer(dir.filePath(QStringLiteral("instance")));
  QVERIFY(socket.waitForConnected(5000));
  socket.write("quit\n");
  QVERIFY(DroppedAfterOverlong(socket));
  QCOMPARE(first.state(), QProcess::Running);
  QVERIFY(FirstCopyServes(dir));
  QCOMPARE(first.state(), QProcess::Running);
  first.terminate();
  QVERIFY(first.waitForFinished(10000));
}

namespace {

mode_t ModeOf(const QString& path) {
  struct stat st {};
  if (lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode;
}

// The environment of the fallback: no runtime folder, no test name, the
// temporary and cache folders below `dir`. Put back when it goes.
struct FallbackEnvironment {
  explicit FallbackEnvironment(const QTemporaryDir& dir)
      : runtime(qgetenv("XDG_RUNTIME_DIR")),
        name(qgetenv("NERLO_INSTANCE_NAME")),
        tmp(qgetenv("TMPDIR")),
        cache(qgetenv("XDG_CACHE_HOME")) {
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("NERLO_INSTANCE_NAME");
    QDir(dir.path()).mkpath(QStringLiteral("tmp"));
    QDir(dir.path()).mkpath(QStringLiteral("cache"));
    qputenv("TMPDIR", QFile::encodeName(dir.filePath(QStringLiteral("tmp"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
  }
  ~FallbackEnvironment() {
    auto put = [](const char* key, const QByteArray& value) {
      if (value.isNull()) {
        qunsetenv(key);
      } else {
        qputenv(key, value);
      }
    };
    put("XDG_RUNTIME_DIR", runtime);
    put("NERLO_INSTANCE_NAME", name);
    put("TMPDIR", tmp);
    put("XDG_CACHE_HOME", cache);
  }
  QByteArray runtime, name, tmp, cache;
};

}  // namespace

// The running program holds passwords and decrypted text: no core file.
void SingleInstanceTest::runningCopyMakesNoCoreFile() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QProcess first;
  StartFirst(first, dir);
  QFile limits(QStringLiteral("/proc/%1/limits").arg(first.processId()));
  QVERIFY(limits.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = limits.readAll().split('\n');
  bool found = false;
  for (const QByteArray& line : lines) {
    if (!line.startsWith("Max core file size")) continue;
    const QList<QByteArray> fields = line.simplified().split(' ');
    QVERIFY(fields.size() >= 6);
    QCOMPARE(fields[4], QByteArray("0"));  // soft limit
    QCOMPARE(fields[5], QByteArray("0"));  // hard limit
    found = true;
  }
  QVERIFY(found);
  first.terminate();
  QVERIFY(first.waitForFinished(10000));
}

// Without XDG_RUNTIME_DIR the socket lives in a folder of the user's own
// with mode 0700: made when missing, narrowed when wider, and passed over
// (for the cache folder) when it is a link or not a folder.
void SingleInstanceTest::fallbackFolderIsPrivate() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  FallbackEnvironment env(dir);
  const QString leaf = QStringLiteral("nerlo-%1").arg(getuid());
  const QString inTmp = dir.filePath(QStringLiteral("tmp/") + leaf);
  const QString inCache = dir.filePath(QStringLiteral("cache/") + leaf);

  QCOMPARE(SingleInstance::ServerName(), inTmp + QStringLiteral("/instance"));
  QCOMPARE(ModeOf(inTmp) & 0777, mode_t(0700));
  QVERIFY(S_ISDIR(ModeOf(inTmp)));

  QVERIFY(chmod(QFile::encodeName(inTmp).constData(), 0755) == 0);
  QCOMPARE(SingleInstance::ServerName(), inTmp + QStringLiteral("/instance"));
  QCOMPARE(ModeOf(inTmp) & 0777, mode_t(0700));

  // A link at the name (another user could have made it) is not used.
  QVERIFY(QDir(inTmp).removeRecursively());
  QDir(dir.path()).mkpath(QStringLiteral("elsewhere"));
  QVERIFY(symlink(QFile::encodeName(dir.filePath(QStringLiteral("elsewhere"))).constData(),
                  QFile::encodeName(inTmp).constData()) == 0);
  QVERIFY(chmod(QFile::encodeName(dir.filePath(QStringLiteral("elsewhere"))).constData(), 0755) ==
          0);
  QCOMPARE(SingleInstance::ServerName(), inCache + QStringLiteral("/instance"));
  QCOMPARE(ModeOf(inCache) & 0777, mode_t(0700));
  // The folder the link points to was not touched.
  QCOMPARE(ModeOf(dir.filePath(QStringLiteral("elsewhere"))) & 0777, mode_t(0755));

  // Neither folder can be had: no name, and listening says so.
  QVERIFY(QDir(inCache).removeRecursively());
  QFile blocker(inCache);
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QVERIFY(SingleInstance::ServerName().isEmpty());
  SingleInstance instance;
  QVERIFY(!instance.ActivateRunning());
  QVERIFY(!instance.Listen([] {}));
}

// The clean-up before listening removes a stale socket of this user and
// nothing else: a regular file at the name stays, and listening fails.
void SingleInstanceTest::staleCleanUpRemovesOnlyASocketOfOurs() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString name = dir.filePath(QStringLiteral("instance"));
  const QByteArray oldName = qgetenv("NERLO_INSTANCE_NAME");
  qputenv("NERLO_INSTANCE_NAME", QFile::encodeName(name));

  {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a socket");
    file.close();
    SingleInstance instance;
    QVERIFY(!instance.Listen([] {}));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("not a socket"));
    file.close();
    QVERIFY(QFile::remove(name));
  }
  {
    // A socket left by a copy that ended without cleaning up.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray host = QFile::encodeName(name);
    QVERIFY(static_cast<size_t>(host.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, host.constData(), static_cast<size_t>(host.size()));
    QVERIFY(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    close(fd);
    QVERIFY(S_ISSOCK(ModeOf(name)));
    SingleInstance instance;
    QVERIFY(instance.Listen([] {}));
    QLocalSocket client;
    client.connectToServer(name);
    QVERIFY(client.waitForConnected(5000));
  }
  qputenv("NERLO_INSTANCE_NAME", oldName);
  if (oldName.isNull()) qunsetenv("NERLO_INSTANCE_NAME");
}

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
