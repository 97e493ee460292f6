// Dialog 121 on its own: its texts, the list-mode rules of its controls,
// the soft input panel around it and the search history it keeps in
// "SearchHistory".
#include <QtTest>

#include <string>
#include <vector>

#include "FindTestSupport.h"
#include "search/dialogs/FindDialog.h"
#include "settings/HistoryList.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "support/TestSupport.h"
#include "ui/SipState.h"

namespace {

std::vector<std::u16string> StoredHistory() {
  HistoryList list;
  LoadHistory(&list, u"SearchHistory");
  return list.entries;
}

QStringList ComboEntries(QDialog* d) {
  QStringList entries;
  auto* combo = Control<QComboBox>(d, FindDialog::kComboId);
  for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
  return entries;
}

}  // namespace

class TestFindDialog : public QObject {
  Q_OBJECT

 private:
  std::string dir_;

  // Runs dialog 121 once: `inspect` looks at it, then it is answered.
  int RunOnce(bool listMode, const FindAnswer& answer,
              const std::function<void(QDialog*)>& inspect = nullptr,
              FindOptions* chosen = nullptr) {
    ModalScript script;
    script.Expect(QStringLiteral("Dialog121"), [&](QDialog* d) {
      if (inspect) inspect(d);
      AnswerFind(d, answer);
    });
    FindDialog dialog(listMode);
    const int result = dialog.Run(nullptr);
    if (chosen) *chosen = dialog.Options();
    return result;
  }

 private slots:
  void init() {
    dir_ = MakeTempDir();
    qputenv("NERLO_REGISTRY", QByteArray::fromStdString(dir_ + "/registry.reg"));
    // A panel of 80 pixels, down: the dialog raises it and lowers it again.
    SipState::Instance().SetForTesting(true, false, 80);
    FindDialog::ResetSessionOptionsForTesting();
  }
  void cleanup() {
    SipState::Instance().ResetForTesting();
    qunsetenv("NERLO_REGISTRY");
    RemoveTree(dir_);
  }

  void controls_data() {
    QTest::addColumn<bool>("listMode");
    QTest::newRow("tree") << true;
    QTest::newRow("editor") << false;
  }
  void controls() {
    QFETCH(bool, listMode);
    bool seen = false;
    FindOptions chosen;
    const int result = RunOnce(
        listMode, {QStringLiteral("x"), true, true, true, true},
        [&](QDialog* d) {
          seen = true;
          QCOMPARE(d->windowTitle(), Q(Msg(253)));
          QCOMPARE(Control<QLabel>(d, FindDialog::kLabelId)->text(), Q(Msg(254)));
          const struct {
            int id;
            int message;
            bool listOnly;
          } buttons[] = {
              {FindDialog::kCaseSensitiveId, 208, false},
              {FindDialog::kIncludeEncryptedId, 209, true},
              {FindDialog::kFileNameId, 210, true},
              {FindDialog::kUpId, 256, true},
              {FindDialog::kDownId, 257, true},
          };
          for (const auto& b : buttons) {
            auto* button = Control<QAbstractButton>(d, b.id);
            QVERIFY(button);
            QCOMPARE(button->text(), Q(Msg(b.message)));
            QCOMPARE(button->isEnabled(), !b.listOnly || listMode);
            QCOMPARE(button->isChecked(), b.id == FindDialog::kDownId);
          }
          // The panel is up while the dialog is open.
          SipInfo sip;
          QVERIFY(GetSipInfo(&sip));
          QVERIFY(sip.on);
        },
        &chosen);
    QVERIFY(seen);
    QCOMPARE(result, IDOK);
    QCOMPARE(Q(chosen.text), QStringLiteral("x"));
    QVERIFY(chosen.caseSensitive);
    // Outside list mode the walk's options are never chosen.
    QCOMPARE(chosen.includeEncrypted, listMode);
    QCOMPARE(chosen.findToFileName, listMode);
    QCOMPARE(chosen.up, listMode);
    SipInfo sip;
    QVERIFY(GetSipInfo(&sip));
    QVERIFY(!sip.on);
  }

  // The dialog opens again with the options confirmed last; the editor's
  // dialog changes only the case option.
  void optionsKeptForTheSession() {
    QVERIFY(RunOnce(true, {QStringLiteral("a"), true, true, false, true}) == IDOK);
    FindOptions chosen;
    bool checkedAgain = false;
    RunOnce(false, {QStringLiteral("b"), false}, [&](QDialog* d) {
      checkedAgain = Control<QAbstractButton>(d, FindDialog::kCaseSensitiveId)->isChecked() &&
                     Control<QAbstractButton>(d, FindDialog::kIncludeEncryptedId)->isChecked() &&
                     !Control<QAbstractButton>(d, FindDialog::kFileNameId)->isChecked() &&
                     Control<QAbstractButton>(d, FindDialog::kUpId)->isChecked();
    });
    QVERIFY(checkedAgain);
    bool lastSeen = false;
    RunOnce(true, {QStringLiteral("c"), false, true, false, true}, [&](QDialog* d) {
      lastSeen = !Control<QAbstractButton>(d, FindDialog::kCaseSensitiveId)->isChecked() &&
                 Control<QAbstractButton>(d, FindDialog::kIncludeEncryptedId)->isChecked();
    }, &chosen);
    QVERIFY(lastSeen);
    QVERIFY(chosen.includeEncrypted);
  }

  // A history entry that starts with the typed text is not completed into
  // the field: what is typed is what is searched for and stored.
  void typedTextNotCompleted() {
    RunOnce(true, {QStringLiteral("meeting")});
    FindOptions chosen;
    ModalScript script;
    script.Expect(QStringLiteral("Dialog121"), [&](QDialog* d) {
      auto* combo = Control<QComboBox>(d, FindDialog::kComboId);
      combo->lineEdit()->clear();
      QTest::keyClicks(combo->lineEdit(), QStringLiteral("mee"));
      QCOMPARE(combo->lineEdit()->text(), QStringLiteral("mee"));
      QTest::mouseClick(Control<QPushButton>(d, 1), Qt::LeftButton);
    });
    FindDialog dialog(true);
    QCOMPARE(dialog.Run(nullptr), IDOK);
    QCOMPARE(Q(dialog.Options().text), QStringLiteral("mee"));
    QCOMPARE(StoredHistory().front(), std::u16string(u"mee"));
  }

  void emptyStringDoesNothing() {
    bool stayedOpen = false;
    ModalScript script;
    script.Expect(QStringLiteral("Dialog121"), [&](QDialog* d) {
      Control<QComboBox>(d, FindDialog::kComboId)->setEditText(QString());
      QTest::mouseClick(Control<QPushButton>(d, 1), Qt::LeftButton);
      stayedOpen = d->isVisible();
      QTest::mouseClick(Control<QPushButton>(d, 2), Qt::LeftButton);
    });
    FindDialog dialog(true);
    QCOMPARE(dialog.Run(nullptr), IDCANCEL);
    QVERIFY(stayedOpen);
    QVERIFY(StoredHistory().empty());
  }

  void historyKeepsNewestWithoutCaseDuplicates() {
    for (const char* text : {"a", "b", "A"}) QCOMPARE(RunOnce(true, {text}), IDOK);
    const std::vector<std::u16string> expected = {u"A", u"b"};
    QCOMPARE(StoredHistory(), expected);
    // The next dialog offers them, newest first and selected.
    RunOnce(true, {QStringLiteral("c")}, [](QDialog* d) {
      QCOMPARE(ComboEntries(d), (QStringList{QStringLiteral("A"), QStringLiteral("b")}));
      QCOMPARE(Control<QComboBox>(d, FindDialog::kComboId)->currentText(), QStringLiteral("A"));
    });
  }

  void historyLimit() {
    for (int i = 0; i < 13; ++i) QCOMPARE(RunOnce(true, {QStringLiteral("s%1").arg(i)}), IDOK);
    const std::vector<std::u16string> stored = StoredHistory();
    // The typed string and the first kSearchHistoryLimit entries before it.
    QCOMPARE(static_cast<int>(stored.size()), kSearchHistoryLimit + 1);
    QCOMPARE(Q(stored.front()), QStringLiteral("s12"));
    QCOMPARE(Q(stored.back()), QStringLiteral("s2"));
  }
};

QTEST_MAIN(TestFindDialog)
#include "tst_finddialog.moc"
