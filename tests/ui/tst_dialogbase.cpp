// The dialog base: OK through OnOK (false keeps the dialog open), Cancel with
// 2 without asking the dialog, commands of other controls, the text binding,
// the modal flag while a dialog or box is up, and the About dialog.
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/MessageBox.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "settings/dialogs/PropertyPage.h"
#include "shell/AboutDialog.h"
#include "ui/ModalDialog.h"
#include "ui/ModalMessageBox.h"
#include "ui/WorkProgressDialog.h"

namespace {

constexpr int kTestDialog = 9001;

void TestTemplate(QDialog* d) {
  auto* layout = new QVBoxLayout(d);
  auto add = [&](QWidget* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    layout->addWidget(w);
  };
  add(new QLabel(d), "c1010");
  add(new QLineEdit(d), "c1011");
  add(new QPushButton(d), "c1012");
  add(new QPushButton(QStringLiteral("OK"), d), "c1");
  add(new QPushButton(QStringLiteral("Cancel"), d), "c2");
}
const bool registered = RegisterDialogTemplate(kTestDialog, TestTemplate);

class TestDialog : public ModalDialog {
 public:
  int okCalls = 0;
  bool allowOk = false;
  QList<QPair<int, int>> commands;
  bool modalInside = false;

 protected:
  void OnInit(QDialog* d) override {
    modalInside = IsModalFlagSet();
    static constexpr DialogTextPair texts[] = {{1010, 2}, {1012, 3}, {1011, 4}};
    SetDialogTexts(d, 31, texts);
  }
  bool OnOK() override {
    ++okCalls;
    SetResult(42);
    return allowOk;
  }
  int OnCommand(QDialog*, int id, int code) override {
    commands << qMakePair(id, code);
    return 0;
  }
};

// A dialog that names its template, caption and texts at construction.
constexpr DialogTextPair kTableTexts[] = {{1010, 2}, {1012, 3}};
class TableDialog : public ModalDialog {
 public:
  TableDialog() : ModalDialog(kTestDialog, 31, kTableTexts) {}
  QString labelAtInit;

 protected:
  void OnInit(QDialog* d) override { labelAtInit = DialogItemAs<QLabel>(d, 1010)->text(); }
};

QDialog* OpenDialog() { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); }

QAbstractButton* Button(QDialog* d, int id) { return DialogItemAs<QAbstractButton>(d, id); }

}  // namespace

class DialogBaseTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(registered);
    MessageTable::Instance().Reset();
  }
  void okRefusedThenAccepted();
  void cancelDoesNotAsk();
  void textsAndCommands();
  void runTakesTheTemplateAndTextsOfTheDialog();
  void aboutDialog();
  void modalMessageBox();
  void messageBoxKeepsTheLastError();
  void missingTemplateIsAnError();
  void progressTellsHowTheWorkEnded();
};

void DialogBaseTest::okRefusedThenAccepted() {
  TestDialog dialog;
  QTimer::singleShot(0, [&] {
    QDialog* d = OpenDialog();
    QVERIFY(d);
    Button(d, 1)->click();
    // OnOK said no: still open.
    QVERIFY(d->isVisible());
    dialog.allowOk = true;
    Button(d, 1)->click();
  });
  QCOMPARE(dialog.DoModal(kTestDialog, nullptr), 42);
  QCOMPARE(dialog.okCalls, 2);
  QVERIFY(dialog.modalInside);
  QVERIFY(!IsModalFlagSet());
}

void DialogBaseTest::cancelDoesNotAsk() {
  struct Case {
    const char* name;
    std::function<void(QDialog*)> close;
  } cases[] = {
      {"button", [](QDialog* d) { Button(d, 2)->click(); }},
      {"escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
      {"close", [](QDialog* d) { d->close(); }},
  };
  for (const Case& c : cases) {
    TestDialog dialog;
    QTimer::singleShot(0, [&] { c.close(OpenDialog()); });
    QCOMPARE(dialog.DoModal(kTestDialog, nullptr), IDCANCEL);
    QVERIFY2(dialog.okCalls == 0, c.name);
  }
}

void DialogBaseTest::textsAndCommands() {
  TestDialog dialog;
  QString caption, label, button, edit;
  QTimer::singleShot(0, [&] {
    QDialog* d = OpenDialog();
    caption = d->windowTitle();
    label = DialogItemAs<QLabel>(d, 1010)->text();
    button = Button(d, 1012)->text();
    edit = DialogItemAs<QLineEdit>(d, 1011)->text();
    dialog.commands.clear();  // the binding itself changed the edit
    Button(d, 1012)->click();
    DialogItemAs<QLineEdit>(d, 1011)->setText(QStringLiteral("x"));
    dialog.EndDialog(7);
  });
  QCOMPARE(dialog.DoModal(kTestDialog, nullptr), 7);
  QCOMPARE(caption, QStringLiteral("Confirm"));
  QCOMPARE(label, QStringLiteral("New Memo"));
  QCOMPARE(button, QStringLiteral("Return to list"));
  QCOMPARE(edit, QStringLiteral("Save"));
  QCOMPARE(dialog.commands,
           (QList<QPair<int, int>>{{1012, kNotifyClicked}, {1011, kNotifyEditChange}}));
}

// Run opens the template the dialog was made with; its caption and texts
// are set before OnInit sees the dialog. A dialog made without a template
// shows nothing and says so.
void DialogBaseTest::runTakesTheTemplateAndTextsOfTheDialog() {
  TableDialog dialog;
  QString caption, button;
  QTimer::singleShot(0, [&] {
    QDialog* d = OpenDialog();
    QVERIFY(d);
    caption = d->windowTitle();
    button = Button(d, 1012)->text();
    Button(d, 2)->click();
  });
  QCOMPARE(dialog.Run(nullptr), IDCANCEL);
  QCOMPARE(dialog.labelAtInit, QStringLiteral("New Memo"));
  QCOMPARE(caption, QStringLiteral("Confirm"));
  QCOMPARE(button, QStringLiteral("Return to list"));

  TestDialog untemplated;
  SetLastError(ERROR_SUCCESS);
  QCOMPARE(untemplated.Run(nullptr), -1);
  QCOMPARE(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

void DialogBaseTest::aboutDialog() {
  QString version, text;
  bool modal = false;
  QTimer::singleShot(0, [&] {
    QDialog* d = OpenDialog();
    QVERIFY(d);
    modal = IsModalFlagSet();
    version = DialogItemAs<QLabel>(d, kAboutVersionLabel)->text();
    auto* box = DialogItemAs<QPlainTextEdit>(d, kAboutTextBox);
    QVERIFY(box->isReadOnly());
    text = box->toPlainText();
    Button(d, 1)->click();
  });
  ShowAboutDialog(nullptr);
  QVERIFY(modal);
  QCOMPARE(version, QStringLiteral("Nerlo version 1.13"));
  QVERIFY(text.startsWith(QStringLiteral("Nerlo version 1.13")));
  for (const char* name : {"libgcrypt", "MD5", "Blowfish", "Oniguruma", "Expat", "Qt", "Credits"})
    QVERIFY2(text.contains(QLatin1String(name)), name);
}

void DialogBaseTest::modalMessageBox() {
  bool modalDuring = false;
  SetMessageBoxHandler([&](std::u16string_view, std::u16string_view, unsigned) {
    modalDuring = IsModalFlagSet();
    return IDNO;
  });
  QCOMPARE(ModalMessageBox(nullptr, u"text", u"Nerlo", MB_YESNO), IDNO);
  QVERIFY(modalDuring);
  QVERIFY(!IsModalFlagSet());
  {
    // Nested boxes keep the flag set.
    ModalScope outer;
    QCOMPARE(ModalMessageBox(nullptr, u"text", u"Nerlo", MB_YESNO), IDNO);
    QVERIFY(IsModalFlagSet());
  }
  QVERIFY(!IsModalFlagSet());
  SetMessageBoxHandler(nullptr);

  // The Qt box itself: the answer of the button pressed.
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Save?"));
    box->button(QMessageBox::No)->click();
  });
  QCOMPARE(ShowQtMessageBox(nullptr, u"Save?", u"Confirm", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
}

void DialogBaseTest::messageBoxKeepsTheLastError() {
  // Whatever runs while the box is up may set its own error; the caller's
  // error is what it reads after the box.
  SetMessageBoxHandler([](std::u16string_view, std::u16string_view, unsigned) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return IDOK;
  });
  SetLastError(ERROR_ACCESS_DENIED);
  QCOMPARE(ModalMessageBox(nullptr, u"text", u"Nerlo", MB_OK), IDOK);
  QCOMPARE(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  SetMessageBoxHandler(nullptr);
}

void DialogBaseTest::missingTemplateIsAnError() {
  // No window at all, not a plain OK/Cancel one: neither the dialog nor a
  // sheet whose page has no form opens, and the caller is told why.
  constexpr int kUnregistered = 9002;
  TestDialog dialog;
  SetLastError(0);
  QCOMPARE(dialog.DoModal(kUnregistered, nullptr), -1);
  QCOMPARE(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  QCOMPARE(dialog.okCalls, 0);
  QVERIFY(!dialog.Window());

  class EmptyPage : public PropertyPage {
   public:
    EmptyPage() : PropertyPage(kUnregistered, u"Page", nullptr) {}
  } page;
  PropertyPage* pages[] = {&page};
  SetLastError(0);
  QCOMPARE(RunPropertySheet(nullptr, pages, u"Sheet"), -1);
  QCOMPARE(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  QVERIFY(!QApplication::activeModalWidget());
}

// The progress dialog's answer: true only for work that ended by itself;
// Cancel and a close from outside (the owner going away) stop the work, and
// the caller must not take its result as whole.
void DialogBaseTest::progressTellsHowTheWorkEnded() {
  struct Case {
    const char* name;
    bool endsByItself;
    std::function<void(WorkProgressDialog*)> close;
    bool expected;
  } cases[] = {
      {"ends by itself", true, nullptr, true},
      {"cancel", false, [](WorkProgressDialog* d) { d->reject(); }, false},
      {"closed from outside", false, [](WorkProgressDialog* d) { d->QDialog::done(QDialog::Rejected); },
       false},
  };
  for (const Case& c : cases) {
    WorkProgressDialog progress(nullptr, 0);
    std::atomic<bool> sawCancel{false};
    if (c.close) {
      QTimer::singleShot(0, [&] {
        QTRY_VERIFY(progress.isVisible());
        c.close(&progress);
      });
    }
    const bool ended = progress.Run([&](const std::atomic<bool>& cancel) {
      while (!c.endsByItself && !cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      sawCancel = cancel.load();
    });
    QVERIFY2(ended == c.expected, c.name);
    QVERIFY2(sawCancel.load() == !c.endsByItself, c.name);
  }
}

QTEST_MAIN(DialogBaseTest)
#include "tst_dialogbase.moc"
