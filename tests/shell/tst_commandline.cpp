// The "-root=" option of the command line.
#include <QtTest>

#include "shell/CommandLine.h"

// Checks the reading of "-root=" from a whole command line and the joining of argv into such a
// line. A table of lines drives ParseRootOption, and a last test feeds JoinCommandLine's result
// back into it, so the quoting of one has to suit the other.
class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void rootOption_data();
  void rootOption();
  void joinQuotesSpaces();
};

void CommandLineTest::rootOption_data() {
  QTest::addColumn<QString>("line");
  // Tells a missing option from an empty value: "-root=" is present with an empty root.
  QTest::addColumn<bool>("present");
  QTest::addColumn<QString>("root");

  QTest::newRow("none") << "" << false << "";
  QTest::newRow("other words only") << "-x -rootdir=a" << false << "";
  QTest::newRow("plain") << "-root=\\Notes\\Work" << true << "\\Notes\\Work";
  QTest::newRow("one trailing backslash") << "-root=\\Notes\\Work\\" << true << "\\Notes\\Work";
  QTest::newRow("several trailing backslashes")
      << "-root=\\Notes\\Work\\\\\\" << true << "\\Notes\\Work";
  QTest::newRow("capitals") << "-ROOT=\\A" << true << "\\A";
  QTest::newRow("mixed case") << "-RoOt=\\A" << true << "\\A";
  QTest::newRow("unquoted ends at a space") << "-root=\\My Notes" << true << "\\My";
  QTest::newRow("quoted keeps spaces") << "-root=\"\\My Notes\\\" -x" << true << "\\My Notes";
  // Without a closing quote the value is dropped, not taken up to the end of the line.
  QTest::newRow("quoted without its closing quote") << "-root=\"\\My Notes" << false << "";
  QTest::newRow("unclosed quote ends the walk")
      << "-root=\\A -root=\"\\B -root=\\C" << true << "\\A";
  QTest::newRow("the last wins") << "-root=\\A -root=\\B" << true << "\\B";
  QTest::newRow("inside a word") << "x-root=\\A" << true << "\\A";
  QTest::newRow("empty value") << "-root=" << true << "";
  QTest::newRow("empty value before a space") << "-root= x" << true << "";
  QTest::newRow("only backslashes") << "-root=\\\\" << true << "";
  QTest::newRow("quoted empty") << "-root=\"\"" << true << "";
  // Trailing backslashes are cut, a trailing slash stays.
  QTest::newRow("host form") << "-root=/home/ann/Notes/" << true << "/home/ann/Notes/";
  QTest::newRow("after a quoted one") << "-root=\"\\A B\"-root=\\C" << true << "\\C";
}

void CommandLineTest::rootOption() {
  QFETCH(QString, line);
  QFETCH(bool, present);
  QFETCH(QString, root);
  const std::optional<std::u16string> result = ParseRootOption(line.toStdU16String());
  QCOMPARE(result.has_value(), present);
  // An empty optional must not be dereferenced, so `root` counts only in rows where the option is
  // present.
  if (present) QCOMPARE(QString::fromStdU16String(*result), root);
}

void CommandLineTest::joinQuotesSpaces() {
  char prog[] = "nerlo";
  char a[] = "-root=/home/ann/My Notes";
  char b[] = "-x";
  char* argv[] = {prog, a, b};
  // The program name is left out, and the quotes go around the value after "=", not around the
  // whole word.
  const std::u16string line = JoinCommandLine(3, argv);
  QCOMPARE(QString::fromStdU16String(line), QStringLiteral("-root=\"/home/ann/My Notes\" -x"));
  QCOMPARE(QString::fromStdU16String(*ParseRootOption(line)), QStringLiteral("/home/ann/My Notes"));
}

QTEST_APPLESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
