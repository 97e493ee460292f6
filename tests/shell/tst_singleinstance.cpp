// Two copies of the built program: the second tells the first to come forward
// and ends with 0; the first keeps running.
#include <QLocalSocket>
#include <QProcess>
#include <QtTest>

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private slots:
  void secondCopyEnds();
  void strangerLineIgnored();

 private:
  QProcessEnvironment Environment(const QTemporaryDir& dir) const;
  void StartFirst(QProcess& first, const QTemporaryDir& dir);
};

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

  QTest::qWait(300);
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
  socket.write(QByteArray(200, 'x'));
  QVERIFY(socket.waitForBytesWritten(5000));
  QTest::qWait(300);
  QCOMPARE(first.state(), QProcess::Running);
  first.terminate();
  QVERIFY(first.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
