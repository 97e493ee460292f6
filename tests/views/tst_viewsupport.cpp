// Text crossing between the program's UTF-16 strings and Qt's.
#include <QtTest>

#include "views/ViewSupport.h"

class ViewSupportTest : public QObject {
  Q_OBJECT
 private slots:
  void roundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("Plan");
    // A note's first line may begin with what looks like a byte-order mark;
    // it is text like any other and must survive both ways.
    QTest::newRow("leading FEFF") << QString(QChar(0xFEFF)) + QStringLiteral("Plan");
    QTest::newRow("leading FFFE") << QString(QChar(0xFFFE)) + QStringLiteral("Plan");
    QTest::newRow("empty") << QString();
  }
  void roundTrip() {
    QFETCH(QString, text);
    const std::u16string inside = FromQ(text);
    QCOMPARE(static_cast<qsizetype>(inside.size()), text.size());
    QCOMPARE(ToQ(inside), text);
  }
};

QTEST_MAIN(ViewSupportTest)
#include "tst_viewsupport.moc"
