// The built program run with --screenshot, as scripts/screenshot.sh and the
// install check run it: with saved settings it writes the picture and ends
// with 0; settings that make the run a first run (the options would be asked
// for, and offscreen nobody can answer) end it with 1, no picture, and a
// line on standard error, instead of waiting for ever.
#include <QProcess>
#include <QtTest>

class ScreenshotRunTest : public QObject {
  Q_OBJECT

 private slots:
  void endsWhateverTheSettings_data();
  void endsWhateverTheSettings();
  void views_data();
  void views();
};

void ScreenshotRunTest::endsWhateverTheSettings_data() {
  QTest::addColumn<QString>("values");
  QTest::addColumn<int>("exitCode");
  QTest::newRow("root and time-out")
      << QStringLiteral("\"TopDir\"=\"%1\"\n\"PassTimeOut\"=dword:00000005\n") << 0;
  QTest::newRow("root, no time-out") << QStringLiteral("\"TopDir\"=\"%1\"\n") << 1;
  QTest::newRow("time-out, no root") << QStringLiteral("\"PassTimeOut\"=dword:00000005\n") << 1;
  QTest::newRow("no settings") << QString() << 1;
}

void ScreenshotRunTest::endsWhateverTheSettings() {
  QFETCH(QString, values);
  QFETCH(int, exitCode);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("root")));
  QString root = dir.filePath(QStringLiteral("root"));
  root.replace(QLatin1Char('/'), QLatin1String("\\\\"));
  const QString registry = dir.filePath(QStringLiteral("registry.reg"));
  QByteArray before;
  if (!values.isNull()) {
    before = QStringLiteral(
                 "Windows Registry Editor Version 5.00\n\n"
                 "[HKEY_CURRENT_USER\\Software\\marnwick\\Nerlo]\n%1")
                 .arg(values.contains(QLatin1String("%1")) ? values.arg(root) : values)
                 .toUtf8();
    QFile reg(registry);
    QVERIFY(reg.open(QIODevice::WriteOnly));
    reg.write(before);
  }

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("NERLO_REGISTRY"), registry);
  env.insert(QStringLiteral("NERLO_INSTANCE_NAME"), dir.filePath(QStringLiteral("instance")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
  env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), dir.filePath(QStringLiteral("documents")));
  const QString shot = dir.filePath(QStringLiteral("shot.png"));
  QProcess nerlo;
  nerlo.setProcessEnvironment(env);
  nerlo.start(QStringLiteral(NERLO_BIN_DIR "/nerlo"), {QStringLiteral("--screenshot"), shot});
  QVERIFY(nerlo.waitForStarted());
  // A bound for a loaded machine only: a run that waits for an answer never
  // ends, one that works ends in about a second.
  if (!nerlo.waitForFinished(120000)) {
    nerlo.kill();
    nerlo.waitForFinished();
    QFAIL("nerlo --screenshot did not end");
  }
  const QByteArray errors = nerlo.readAllStandardError();
  QCOMPARE(nerlo.exitStatus(), QProcess::NormalExit);
  QVERIFY2(nerlo.exitCode() == exitCode, errors.constData());
  if (exitCode == 0) {
    QVERIFY(!QImage(shot).isNull());
    QVERIFY2(!errors.contains("--screenshot"), errors.constData());
  } else {
    QVERIFY(!QFile::exists(shot));
    QVERIFY2(errors.contains("nerlo: --screenshot: cancelled the dialog"), errors.constData());
    // Cancelling the first run's options saves nothing.
    QFile reg(registry);
    if (before.isNull()) {
      QVERIFY(!reg.exists());
    } else {
      QVERIFY(reg.open(QIODevice::ReadOnly));
      QCOMPARE(reg.readAll(), before);
    }
  }
}

// The pictures the README shows: the main window in the desktop's palette
// and in a dark one, the Options sheet, the live filter with words typed.
void ScreenshotRunTest::views_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<int>("treeLightness");  // -1: not looked at
  QTest::newRow("main") << QStringList{} << 0 << 255;
  QTest::newRow("dark") << QStringList{"--screenshot-palette", "dark"} << 0 << 30;
  QTest::newRow("options") << QStringList{"--screenshot-view", "options"} << 0 << -1;
  QTest::newRow("filter") << QStringList{"--screenshot-view", "filter=milk"} << 0 << 255;
  QTest::newRow("unknown view") << QStringList{"--screenshot-view", "menu"} << 2 << -1;
  QTest::newRow("unknown palette") << QStringList{"--screenshot-palette", "blue"} << 2 << -1;
}

void ScreenshotRunTest::views() {
  QFETCH(QStringList, arguments);
  QFETCH(int, exitCode);
  QFETCH(int, treeLightness);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString hostRoot = dir.filePath(QStringLiteral("root"));
  QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("root")));
  QFile note(hostRoot + "/Milk.txt");
  QVERIFY(note.open(QIODevice::WriteOnly));
  note.write("Milk\r\nfresh milk\r\n");
  note.close();
  QString root = hostRoot;
  root.replace(QLatin1Char('/'), QLatin1String("\\\\"));
  const QString registry = dir.filePath(QStringLiteral("registry.reg"));
  QFile reg(registry);
  QVERIFY(reg.open(QIODevice::WriteOnly));
  reg.write(QStringLiteral("Windows Registry Editor Version 5.00\n\n"
                           "[HKEY_CURRENT_USER\\Software\\marnwick\\Nerlo]\n"
                           "\"TopDir\"=\"%1\"\n\"PassTimeOut\"=dword:00000005\n")
                .arg(root)
                .toUtf8());
  reg.close();

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("NERLO_REGISTRY"), registry);
  env.insert(QStringLiteral("NERLO_INSTANCE_NAME"), dir.filePath(QStringLiteral("instance")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
  const QString shot = dir.filePath(QStringLiteral("shot.png"));
  QProcess nerlo;
  nerlo.setProcessEnvironment(env);
  nerlo.start(QStringLiteral(NERLO_BIN_DIR "/nerlo"),
              QStringList{QStringLiteral("--screenshot"), shot} + arguments);
  QVERIFY(nerlo.waitForStarted());
  if (!nerlo.waitForFinished(120000)) {
    nerlo.kill();
    nerlo.waitForFinished();
    QFAIL("nerlo --screenshot did not end");
  }
  const QByteArray errors = nerlo.readAllStandardError();
  QVERIFY2(nerlo.exitCode() == exitCode, errors.constData());
  if (exitCode != 0) {
    QVERIFY(!QFile::exists(shot));
    return;
  }
  QVERIFY2(!errors.contains("--screenshot"), errors.constData());
  const QImage image(shot);
  QVERIFY(!image.isNull());
  if (treeLightness >= 0) {
    // An empty part of the tree, well below its few rows: the base colour.
    const QColor base = image.pixelColor(image.width() / 4, image.height() * 3 / 4);
    QVERIFY2(std::abs(base.lightness() - treeLightness) < 40,
             qPrintable(QString::number(base.lightness())));
  }
}

QTEST_GUILESS_MAIN(ScreenshotRunTest)
#include "tst_screenshotrun.moc"
