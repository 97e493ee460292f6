// Every date-stamp code over one fixed time and a few folders.
#include <QtTest>

#include "views/DateStamp.h"

// Checks FormatDateStamp against tables of expected strings. The format rows set a pattern, a
// folder and an hour, and the weekday rows a day number; both start from the fixed time that
// Morning returns and change just the field under test. QtTest runs each _data function first and
// then calls the slot of the same name once per row. No state passes from one row to the next.
class DateStampTest : public QObject {
  Q_OBJECT

 private slots:
  void format_data();
  void format();
  void weekdays_data();
  void weekdays();
};

namespace {

// Tuesday 3 February 2004, 09:05:07.
SYSTEMTIME Morning() {
  // Month, day, hour, minute and second are all single digits, so a code that pads with zero
  // ("03") differs visibly from one that does not ("3").
  SYSTEMTIME t;
  t.wYear = 2004;
  t.wMonth = 2;
  t.wDay = 3;
  t.wDayOfWeek = 2;
  t.wHour = 9;
  t.wMinute = 5;
  t.wSecond = 7;
  return t;
}

}  // namespace

void DateStampTest::format_data() {
  QTest::addColumn<QString>("format");
  QTest::addColumn<QString>("folder");
  QTest::addColumn<int>("hour");
  QTest::addColumn<QString>("expected");
  const QString none;
  // Case matters: %M is the month and %m the minute, as this row and the next show.
  QTest::newRow("default 1") << "%y/%M/%d" << none << 9 << "2004/02/03";
  QTest::newRow("default 2") << "%h:%m:%s" << none << 9 << "09:05:07";
  QTest::newRow("%Y") << "%Y" << none << 9 << "04";
  QTest::newRow("%b") << "%b" << none << 9 << "Feb";
  QTest::newRow("%D") << "%D" << none << 9 << "3";
  QTest::newRow("%W") << "%W" << none << 9 << "Tue";
  QTest::newRow("%w") << "%w" << none << 9 << QString::fromUtf8("火");
  QTest::newRow("%H at 9") << "%H" << none << 9 << "09";
  QTest::newRow("%H at 12") << "%H" << none << 12 << "00";
  QTest::newRow("%I at 12") << "%I" << none << 12 << "12";
  QTest::newRow("%I at 0") << "%I" << none << 0 << "12";
  QTest::newRow("%I at 23") << "%I" << none << 23 << "11";
  QTest::newRow("%a AM") << "%a" << none << 11 << "AM";
  QTest::newRow("%a PM") << "%a" << none << 12 << "PM";
  QTest::newRow("%n") << "a%nb" << none << 9 << "a\r\nb";
  QTest::newRow("%%") << "100%%" << none << 9 << "100%%";
  QTest::newRow("unknown") << "%q" << none << 9 << "%q";
  QTest::newRow("trailing %") << "abc%" << none << 9 << "abc%";
  QTest::newRow("plain text") << "Date: %d." << none << 9 << "Date: 03.";
  QTest::newRow("root %f") << "%f" << none << 9 << "\\";
  QTest::newRow("root %F1") << "%F1" << none << 9 << "\\";
  // %F with a digit keeps that many folders from the end of the path, %f that many from the start.
  // Without a digit, with 0, or with more than the path has, the whole path comes out.
  QTest::newRow("%F2") << "%F2"
                       << "Work\\Ideas\\Old" << 9 << "\\Ideas\\Old";
  QTest::newRow("%F1") << "%F1"
                       << "Work\\Ideas\\Old" << 9 << "\\Old";
  QTest::newRow("%F5") << "%F5"
                       << "Work\\Ideas\\Old" << 9 << "\\Work\\Ideas\\Old";
  QTest::newRow("%F") << "%F"
                      << "Work\\Ideas\\Old" << 9 << "\\Work\\Ideas\\Old";
  QTest::newRow("%f1") << "%f1"
                       << "Work\\Ideas\\Old" << 9 << "\\Work";
  QTest::newRow("%f2") << "%f2"
                       << "Work\\Ideas\\Old" << 9 << "\\Work\\Ideas";
  QTest::newRow("%f9") << "%f9"
                       << "Work\\Ideas" << 9 << "\\Work\\Ideas";
  QTest::newRow("%f0") << "%f0x"
                       << "Work\\Ideas" << 9 << "\\Work\\Ideasx";
  // Just one digit is read: %F1 gives "\B" and the 2 stays as text.
  QTest::newRow("digit belongs to code") << "%F12"
                                         << "A\\B" << 9 << "\\B2";
  QTest::newRow("mixed") << "[%f1] %y-%M-%d %W %h:%m"
                         << "Work" << 14 << "[\\Work] 2004-02-03 Tue 14:05";
}

void DateStampTest::format() {
  QFETCH(QString, format);
  QFETCH(QString, folder);
  QFETCH(int, hour);
  QFETCH(QString, expected);
  SYSTEMTIME t = Morning();
  t.wHour = static_cast<std::uint16_t>(hour);
  std::u16string out;
  QVERIFY(FormatDateStamp(out, format.toStdU16String(), folder.toStdU16String(), t));
  QCOMPARE(QString::fromStdU16String(out), expected);
}

void DateStampTest::weekdays_data() {
  QTest::addColumn<int>("day");
  QTest::addColumn<QString>("english");
  QTest::addColumn<QString>("japanese");
  const char* en[] = {"Sun", "Mon", "Tue", "Wed", "Thr", "Fri", "Sat"};
  const char* ja[] = {"日", "月", "火", "水", "木", "金", "土"};
  for (int d = 0; d < 7; ++d) {
    QTest::newRow(en[d]) << d << QString::fromLatin1(en[d]) << QString::fromUtf8(ja[d]);
  }
}

void DateStampTest::weekdays() {
  QFETCH(int, day);
  QFETCH(QString, english);
  QFETCH(QString, japanese);
  SYSTEMTIME t = Morning();
  // The date stays 3 February 2004 in all seven rows, so the name has to come from wDayOfWeek and
  // not be worked out from the date.
  t.wDayOfWeek = static_cast<std::uint16_t>(day);
  std::u16string out;
  QVERIFY(FormatDateStamp(out, u"%W %w", u"", t));
  QCOMPARE(QString::fromStdU16String(out), english + " " + japanese);
  // Every month name, in order.
  QString months;
  for (int m = 1; m <= 12; ++m) {
    t.wMonth = static_cast<std::uint16_t>(m);
    // The string still holds the previous result here; months comes out right only if
    // FormatDateStamp replaces its content rather than adding to it.
    QVERIFY(FormatDateStamp(out, u"%b", u"", t));
    months += QString::fromStdU16String(out);
  }
  QCOMPARE(months, QStringLiteral("JanFebMarAprMayJunJulAugSepOctNovDec"));
}

// No application object is made, as nothing here needs widgets or an event loop.
QTEST_APPLESS_MAIN(DateStampTest)
#include "tst_datestamp.moc"
