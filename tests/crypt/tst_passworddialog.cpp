// Dialog 105 driven with key clicks: controls are found by their names
// ("c" + control id), message boxes are answered by a scripted handler.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "crypt/PasswordManager.h"
#include "crypt/dialogs/PasswordDialog.h"
#include "foundation/MessageBox.h"
#include "settings/MessageTable.h"
#include "ui/ModalMessageBox.h"

namespace {

// The size goes along with the pointer because a view need not end in a zero.
QString Q(std::u16string_view s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// A password owner without a clock: starting the timer reports success but arms nothing, so no
// timeout can interrupt a test or drop a password between a request and the checks after it.
class NoTimerOwner : public PasswordOwner {
 public:
  bool StartPasswordTimer() override { return true; }
  void StopPasswordTimer() override {}
  void OnPasswordTimeout() override {}
};

}  // namespace

// Qt Test calls init() and cleanup() around each data row, so a row starts with no recorded boxes
// and its own handler. The _data slots supply the rows for the slot of the same name.
class TestPasswordDialog : public QObject {
  Q_OBJECT

 private:
  struct Box {
    QString text, caption;
    unsigned type;
  };
  std::vector<Box> boxes_;
  // The handler that was installed before the test. cleanup() puts it back, since the test's own
  // handler captures this and must not stay in place after the object is gone.
  MessageBoxHandler old_;

  // Returns null when the widget has no such field. The polling tests rely on that to tell the
  // password dialog from some other modal widget.
  static QLineEdit* Edit(QWidget* d, int id) {
    return d->findChild<QLineEdit*>(QStringLiteral("c%1").arg(id));
  }
  static QPushButton* Button(QWidget* d, int id) {
    return d->findChild<QPushButton*>(QStringLiteral("c%1").arg(id));
  }
  // Types into the fields and presses OK in the dialog that is up.
  static void Answer(QWidget* d, const QString& first, const QString& second) {
    QTest::keyClicks(Edit(d, 1001), first);
    // The second field is enabled only in a confirming dialog. In a plain one the second text is
    // ignored, so callers may pass a pair in both cases.
    if (Edit(d, 1006)->isEnabled()) QTest::keyClicks(Edit(d, 1006), second);
    QTest::mouseClick(Button(d, 1), Qt::LeftButton);
  }

 private slots:
  void init() {
    boxes_.clear();
    old_ = SetMessageBoxHandler(
        [this](std::u16string_view text, std::u16string_view caption, unsigned type) {
          // Q copies the views into strings of the test's own, which can still be read after the
          // handler has returned.
          boxes_.push_back({Q(text), Q(caption), type});
          return IDOK;
        });
  }
  void cleanup() { SetMessageBoxHandler(old_); }

  void textsAndFields_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("plain") << false;
    QTest::newRow("confirm") << true;
  }
  void textsAndFields() {
    QFETCH(bool, confirm);
    PasswordDialog d(confirm);
    d.show();
    QCOMPARE(d.windowTitle(), Q(Msg(230)));
    QCOMPARE(Button(&d, 1)->text(), Q(Msg(190)));
    QCOMPARE(Button(&d, 2)->text(), Q(Msg(191)));
    for (int id : {1001, 1006}) {
      QVERIFY(Edit(&d, id));
      QCOMPARE(Edit(&d, id)->echoMode(), QLineEdit::Password);
      QVERIFY(Edit(&d, id)->text().isEmpty());
    }
    QCOMPARE(Edit(&d, 1006)->isEnabled(), confirm);
    // Disabled and read-only are separate properties in Qt, so both are checked: a plain dialog
    // must refuse typing in the second field in either way.
    QCOMPARE(Edit(&d, 1006)->isReadOnly(), !confirm);
    // Each field has its label; nothing else is said.
    const std::pair<int, int> labels[] = {{1008, 1001}, {1009, 1006}};
    for (const auto& [label, field] : labels) {
      auto* shown = d.findChild<QLabel*>(QStringLiteral("c%1").arg(label));
      QVERIFY(shown);
      QCOMPARE(shown->buddy(), Edit(&d, field));
    }
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("c1008"))->text(), Q(Msg(298)));
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("c1009"))->text(), Q(Msg(299)));
    // c1010 is the notice line that requestTold() reads. Without a refused password or a subject
    // it has nothing to say and stays hidden.
    QVERIFY(d.findChild<QLabel*>(QStringLiteral("c1010"))->isHidden());
  }

  // Through the manager, from the GUI thread or a worker: a request after a
  // refused password says so, and one made under a subject names it, in the
  // host's form relative to the root.
  void requestTold_data() {
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("fromWorker");
    QTest::addColumn<QString>("notice");  // empty: the line is hidden
    // Expected texts come from the message table itself, so a change of wording does not break the
    // rows.
    const QString wrong = Q(Msg(300));
    // The subject is given with backslashes but shown with slashes: "Diary\Monday.chi" becomes
    // "Diary/Monday.chi". In the folder rows the closing backslash goes too, so "Work\Old\" is
    // shown as "Work/Old".
    const QString forNote = Q(Msg(301)).replace(QStringLiteral("%s"), QStringLiteral("Diary/Monday.chi"));
    const QString forFolder = Q(Msg(301)).replace(QStringLiteral("%s"), QStringLiteral("Work/Old"));
    QTest::newRow("plain") << false << QString() << false << QString();
    QTest::newRow("after a wrong one") << true << QString() << false << wrong;
    QTest::newRow("a search's note")
        << false << QStringLiteral("Diary\\Monday.chi") << true << forNote;
    QTest::newRow("a folder, after a wrong one")
        << true << QStringLiteral("Work\\Old\\") << false << wrong + QLatin1Char('\n') + forFolder;
    // Long enough to put pressure on the layout, so that the check for a cut notice has wrapped
    // lines to measure. The slashes are turned into backslashes for the subject only.
    const QString longPath = QStringLiteral("Work/Projects 2027/Quarterly planning/Budget draft.chi");
    QTest::newRow("a long path, after a wrong one")
        << true << QString(longPath).replace(QLatin1Char('/'), QLatin1Char('\\')) << false
        << wrong + QLatin1Char('\n') + Q(Msg(301)).replace(QStringLiteral("%s"), longPath);
  }
  // GetPassword does not return until the dialog is answered, so the answering is scheduled before
  // the request is made. The poll notes what the dialog shows and then closes it; the checks
  // follow afterwards.
  void requestTold() {
    QFETCH(bool, refused);
    QFETCH(QString, subject);
    QFETCH(bool, fromWorker);
    QFETCH(QString, notice);
    NoTimerOwner owner;
    PasswordManager pm;
    pm.Init(&owner);
    InstallPasswordDialog(pm, nullptr);
    if (refused) pm.RefusePassword();
    // A marker no row expects. If no dialog came up, the comparison fails with this text instead
    // of passing in the rows where the notice is empty.
    QString shown = QStringLiteral("<no dialog>");
    bool cut = false;
    // Held in a std::function so that the lambda can name itself when it sets the next timer.
    std::function<void()> poll = [&] {
      QWidget* d = QApplication::activeModalWidget();
      if (!d || !Edit(d, 1001)) {
        QTimer::singleShot(10, poll);
        return;
      }
      auto* line = d->findChild<QLabel*>(QStringLiteral("c1010"));
      // A hidden line is recorded as an empty string, which is what the rows without a notice
      // expect.
      shown = line && !line->isHidden() ? line->text() : QString();
      // Shown whole: as high as its wrapped lines need, inside the dialog.
      if (line && line->isVisible()) {
        cut = line->height() < line->heightForWidth(line->width()) ||
              !d->rect().contains(line->geometry());
      }
      // This closes the dialog, so it has to come after the notice has been read and measured.
      Answer(d, "pw", "pw");
    };
    // Queued before the request. It fires in whichever loop runs first: the dialog's own, or the
    // one that waits for the worker.
    QTimer::singleShot(0, poll);
    // Atomic because the worker sets it while the GUI thread polls it. The plain variable ok is
    // written before it and read once the worker has been joined.
    std::atomic<bool> answered{false};
    bool ok = false;
    auto ask = [&] {
      // Made inside the lambda, so the subject is set on the thread that asks, and it ends with
      // the request.
      const PasswordSubject scope(subject.toStdU16String());
      bool cancelled = false;
      SecureBytes pw;
      ok = pm.GetPassword(false, &cancelled, &pw);
      answered = true;
    };
    if (fromWorker) {
      std::thread worker(ask);
      // Waiting has to keep events running, because the worker's dialog is shown on this thread. A
      // bare join here would block the loop that the worker depends on.
      QTRY_VERIFY_WITH_TIMEOUT(answered.load(), 10000);
      worker.join();
    } else {
      ask();
    }
    QVERIFY(ok);
    QCOMPARE(shown, notice);
    QVERIFY(!cut);
    // Told once: the next request is a plain one again.
    QVERIFY(!pm.WasRefused());
    QVERIFY(PasswordSubject::Current().empty());
  }

  // OK with what the fields hold: closed with the password, or left open.
  void okButton_data() {
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("warned");
    QTest::newRow("empty stays open silently") << false << ""
                                               << "" << false << false;
    // Two empty entries are equal, so a confirming dialog has no mismatch to warn about and just
    // stays open.
    QTest::newRow("empty with confirm") << true << ""
                                        << "" << false << false;
    QTest::newRow("one entry") << false << "s3cr#t!"
                               << "" << true << false;
    QTest::newRow("two equal entries") << true << "abc"
                                       << "abc" << true << false;
    QTest::newRow("two different entries") << true << "abc"
                                           << "abd" << false << true;
    // A missing second entry counts as a different one: "abc" against "" warns just as "abc"
    // against "abd" does.
    QTest::newRow("second entry missing") << true << "abc"
                                          << "" << false << true;
  }
  void okButton() {
    QFETCH(bool, confirm);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, accepted);
    QFETCH(bool, warned);
    PasswordDialog d(confirm);
    d.show();
    // The spy must exist before OK is pressed, or it would miss the signal that closing sends.
    QSignalSpy done(&d, &QDialog::finished);
    Answer(&d, first, second);
    QCOMPARE(done.count(), accepted ? 1 : 0);
    QCOMPARE(d.isVisible(), !accepted);
    if (accepted) {
      QCOMPARE(d.result(), int(QDialog::Accepted));
      SecureText pw = d.TakePassword();
      QCOMPARE(QString::fromUtf16(pw.data(), static_cast<qsizetype>(pw.size())), first);
      // Accepting hands the password over and empties the field, while a refused OK leaves the
      // typed text for correction.
      QVERIFY(Edit(&d, 1001)->text().isEmpty());
    } else {
      // Left open with the fields as they were.
      QCOMPARE(Edit(&d, 1001)->text(), first);
      QCOMPARE(Edit(&d, 1006)->text(), second);
    }
    QCOMPARE(boxes_.size(), std::size_t(warned ? 1 : 0));
    if (warned) {
      QCOMPARE(boxes_[0].text, Q(Msg(22)));
      QCOMPARE(boxes_[0].caption, QStringLiteral("Warning"));
      // The mask keeps only the icon bits of the type. MB_ICONWARNING is 0x30, so MB_OK |
      // MB_ICONWARNING gives 0x30 here and the button bits play no part.
      QCOMPARE(boxes_[0].type & 0xF0u, MB_ICONWARNING);
    }
  }

  void returnKeyPressesOk() {
    PasswordDialog d(false);
    d.show();
    QTest::keyClicks(Edit(&d, 1001), "pw");
    QTest::keyClick(Edit(&d, 1001), Qt::Key_Return);
    // A new QDialog has the result 0, which is Rejected, so this value can only come from the
    // dialog having been accepted.
    QCOMPARE(d.result(), int(QDialog::Accepted));
  }

  // However the dialog ends, its fields keep no history that undo or redo
  // could bring the typed text back from, and the field's own storage is
  // overwritten: a string that still shares it reads as zeros afterwards.
  void fieldsKeepNothingOfThePassword_data() {
    QTest::addColumn<bool>("confirm");
    // The control id of the button to press: 1 is OK, 2 is Cancel.
    QTest::addColumn<int>("button");
    QTest::newRow("OK") << false << 1;
    QTest::newRow("OK, confirmed") << true << 1;
    QTest::newRow("Cancel") << true << 2;
  }
  void fieldsKeepNothingOfThePassword() {
    QFETCH(bool, confirm);
    QFETCH(int, button);
    PasswordDialog d(confirm);
    d.show();
    QTest::keyClicks(Edit(&d, 1001), "hunter22");
    // Deleting and retyping the last character leaves the text as it was but gives the field an
    // editing history to get rid of.
    QTest::keyClick(Edit(&d, 1001), Qt::Key_Backspace);
    QTest::keyClicks(Edit(&d, 1001), "2");
    if (confirm) QTest::keyClicks(Edit(&d, 1006), "hunter22");
    // Taken before the click and never changed: QString shares its storage until one side writes
    // to it, and a write to this copy would detach it from the field's storage.
    const QString sharedFirst = Edit(&d, 1001)->text();
    QCOMPARE(sharedFirst, QStringLiteral("hunter22"));
    QTest::mouseClick(Button(&d, button), Qt::LeftButton);
    QVERIFY(!d.isVisible());
    for (int id : {1001, 1006}) {
      QLineEdit* field = Edit(&d, id);
      QVERIFY(field->text().isEmpty());
      QVERIFY(!field->isUndoAvailable());
      QVERIFY(!field->isRedoAvailable());
      // More steps than the ten keystrokes the first field received (eight letters, Backspace, one
      // letter), so no remaining history could be missed.
      for (int i = 0; i < 20; ++i) field->undo();
      QVERIFY2(field->text().isEmpty(), qPrintable(field->text()));
      for (int i = 0; i < 20; ++i) field->redo();
      QVERIFY2(field->text().isEmpty(), qPrintable(field->text()));
    }
    // Eight zeros rather than an empty string: the characters were overwritten in place, and this
    // copy still has its old length.
    QCOMPARE(sharedFirst, QString(8, QChar(0)));
    // The dialog must take its copy of the password before it overwrites the fields, otherwise
    // this would be zeros too.
    if (button == 1) QCOMPARE(d.TakePassword().view(), std::u16string_view(u"hunter22"));
  }

  // The entries differ on purpose. Cancel closes the dialog all the same and leaves no password to
  // take.
  void cancelEmptiesBothFields() {
    PasswordDialog d(true);
    d.show();
    QTest::keyClicks(Edit(&d, 1001), "abc");
    QTest::keyClicks(Edit(&d, 1006), "abx");
    QTest::mouseClick(Button(&d, 2), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(Edit(&d, 1001)->text().isEmpty());
    QVERIFY(Edit(&d, 1006)->text().isEmpty());
    QVERIFY(d.TakePassword().empty());
  }

  // Through the manager: on the GUI thread and from a worker thread, whose
  // request is shown on the GUI thread while the worker waits.
  void managerAsksThroughTheDialog_data() {
    QTest::addColumn<bool>("fromWorker");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("gui thread") << false << false;
    QTest::newRow("gui thread, cancelled") << false << true;
    QTest::newRow("worker thread") << true << false;
    QTest::newRow("worker thread, cancelled") << true << true;
  }
  void managerAsksThroughTheDialog() {
    QFETCH(bool, fromWorker);
    QFETCH(bool, cancel);
    NoTimerOwner owner;
    PasswordManager pm;
    pm.Init(&owner);
    QWidget mainWindow;
    mainWindow.show();
    InstallPasswordDialog(pm, &mainWindow);

    std::atomic<bool> answered{false};
    bool ok = false, cancelled = false;
    SecureBytes pw;
    // The lambda only records what it sees. QVERIFY leaves just the function it stands in, so the
    // checks are made in the test body once the request is over.
    bool dialogOnGuiThread = false, ownedByMainWindow = false, confirmField = false;
    bool modalFlag = false;
    // Returns false while the password dialog is not up yet, which makes the poll try again after
    // 10 ms.
    auto drive = [&] {
      QWidget* d = QApplication::activeModalWidget();
      if (!d || !Edit(d, 1001)) return false;
      dialogOnGuiThread = d->thread() == QApplication::instance()->thread();
      ownedByMainWindow = d->parentWidget() == &mainWindow;
      confirmField = Edit(d, 1006)->isEnabled();
      modalFlag = IsModalFlagSet();
      if (cancel)
        QTest::mouseClick(Button(d, 2), Qt::LeftButton);
      else
        Answer(d, "tree", "tree");
      return true;
    };
    // The dialog runs its own loop inside the request; it is driven from a
    // timer that fires inside that loop.
    bool workerWaited = false;
    std::function<void()> poll = [&] {
      // Read before the dialog is answered. The value that remains is from the last poll, the one
      // that found the dialog, so true means the request was still pending then.
      workerWaited = !answered;
      if (!drive()) QTimer::singleShot(10, poll);
    };
    QTimer::singleShot(0, poll);
    if (fromWorker) {
      std::thread worker([&] {
        ok = pm.GetPassword(true, &cancelled, &pw);
        answered = true;
      });
      QTRY_VERIFY_WITH_TIMEOUT(answered.load(), 10000);
      worker.join();
      QVERIFY(workerWaited);
    } else {
      ok = pm.GetPassword(true, &cancelled, &pw);
    }
    QVERIFY(dialogOnGuiThread);
    QVERIFY(ownedByMainWindow);
    QVERIFY(confirmField);
    QVERIFY(modalFlag);
    // The flag has to be set while the dialog is up and cleared again once the request has
    // returned, on both the OK and the Cancel path.
    QVERIFY(!IsModalFlagSet());
    QCOMPARE(ok, !cancel);
    QCOMPARE(cancelled, cancel);
    QCOMPARE(std::string(reinterpret_cast<const char*>(pw.data()), pw.size()),
             std::string(cancel ? "" : "tree"));
    // An accepted password also stays with the manager; a cancelled request leaves none there.
    QCOMPARE(pm.HasPassword(), !cancel);
  }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPasswordDialog)
#include "tst_passworddialog.moc"
