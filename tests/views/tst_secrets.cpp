// Decrypted text and copies of it do not outlive the password: the clipboard
// is cleared at the time-out and on forget when it still holds text copied
// from an encrypted note (and left alone otherwise), and the editor's
// documents and undo stacks hold nothing of a note once it is let go.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextDocument>
#include <QtTest>

#include "ViewsTestSupport.h"
#include "shell/AppEventHook.h"
#include "shell/MainFrame.h"
#include "ui/ModalMessageBox.h"
#include "views/SecretClipboard.h"

namespace {

const QString kSecret = QStringLiteral("Secret\nthe combination is 31-7-22");

// Everything the edit windows could still give back through the widget
// API: the text, and what undo and redo would bring back.
QStringList Recoverable(SimpleEditor* editor) {
  QStringList found;
  for (EditWindow* window : {editor->WrapWindow(), editor->NoWrapWindow()}) {
    QTextDocument* doc = window->document();
    found << doc->toRawText();
    for (int i = 0; i < 50 && doc->isUndoAvailable(); ++i) {
      doc->undo();
      found << doc->toRawText();
    }
    for (int i = 0; i < 50 && doc->isRedoAvailable(); ++i) {
      doc->redo();
      found << doc->toRawText();
    }
  }
  return found;
}

bool AnyContains(const QStringList& texts, const QString& part) {
  for (const QString& t : texts) {
    if (t.contains(part)) return true;
  }
  return false;
}

}  // namespace

class SecretsTest : public QObject {
  Q_OBJECT

  // A private registry and root with "Diary/Secret.chi" (password "pw") and
  // "Diary/Plain.txt", single-pane layout, five-minute time-out.
  struct World {
    QTemporaryDir tmp;
    QString hostRoot;
    BoxScript boxes;
    MainFrame frame;
    AppEventHook hook{&frame};
    SimpleEditor* editor = nullptr;
    MemoSelectView* tree = nullptr;
    TreeNode diary = nullptr;
  };

  static bool Prepare(World& w) {
    if (!w.tmp.isValid()) return false;
    qputenv("NERLO_REGISTRY", w.tmp.filePath(QStringLiteral("registry.reg")).toLocal8Bit());
    MessageTable::Instance().Reset();
    w.hostRoot = w.tmp.filePath(QStringLiteral("root"));
    if (!QDir().mkpath(w.hostRoot + "/Diary")) return false;
    Property& p = Property::Instance();
    p = Property();
    bool firstRun = false;
    if (!p.Load(&firstRun)) return false;
    p.topDir = FromHostPath(w.hostRoot.toStdString());
    p.passTimeOut = 5;
    p.useTwoPane = 0;
    if (!p.Save()) return false;
    for (const char* name : {"Secret.txt", "Plain.txt"}) {
      QFile note(w.hostRoot + "/Diary/" + name);
      if (!note.open(QIODevice::WriteOnly)) return false;
      const QByteArray text = QByteArray(name) == "Secret.txt"
                                  ? kSecret.toUtf8().replace("\n", "\r\n")
                                  : QByteArray("Plain\r\nnothing to hide");
      note.write(text);
    }
    SetModalFlag(false);
    w.frame.resize(480, 640);
    if (!w.frame.Create()) return false;
    w.frame.show();
    w.frame.activateWindow();
    if (!QTest::qWaitForWindowActive(&w.frame)) return false;
    w.frame.GetPasswordManager()->SetPrompt([](bool, SecureText& password) {
      password.assign(u"pw", 2);
      return IDOK;
    });
    w.tree = w.frame.GetSelectView();
    w.editor = dynamic_cast<SimpleEditor*>(w.frame.GetDetailsView());
    if (!w.tree || !w.editor) return false;
    w.diary = ViewsWorld::Child(w.tree->GetNoteRoot(), "Diary");
    if (!w.diary) return false;
    w.tree->expandItem(w.diary);
    // Encrypt Secret.txt through the tree.
    w.tree->setCurrentItem(ViewsWorld::Child(w.diary, "Secret"));
    w.frame.SwitchPane(kPaneTree);
    if (!w.tree->OnCommand(kCmdEncrypt)) return false;
    return QFileInfo::exists(w.hostRoot + "/Diary/Secret.chi");
  }

  // Opens the note with that label in the editor.
  static bool Open(World& w, const char* label) {
    w.frame.SwitchPane(kPaneTree);
    TreeNode node = ViewsWorld::Child(w.diary, label);
    if (!node) return false;
    w.tree->setCurrentItem(node);
    NoteURI uri;
    if (!w.tree->GetURI(uri)) return false;
    w.frame.OpenNote(uri.View(), kOpenNoteForce);
    return w.frame.ActivePane() == kPaneEditor;
  }

  static void CopyAll(World& w) {
    w.editor->SelectAll();
    w.frame.OnCommand(kCmdCopy);
  }

  static void PassIdleMinutes(MainFrame& frame, unsigned minutes) {
    SetClockForTesting(nullptr);
    const FILETIME later = GetSystemTimeAsFileTime() + minutes * 60ull * 10000000ull;
    SetClockForTesting([later] { return later; });
    frame.GetPasswordManager()->CheckTimeout();
    SetClockForTesting(nullptr);
  }

  static QString ClipboardText() { return QGuiApplication::clipboard()->text(); }

 private slots:
  void initTestCase() {
    QGuiApplication::clipboard()->setText(QStringLiteral("probe"));
    if (ClipboardText() != QStringLiteral("probe")) QSKIP("this platform has no clipboard");
  }

  // What the clipboard holds when the password goes.
  void clipboardWhenThePasswordGoes_data() {
    QTest::addColumn<QString>("copiedFrom");  // the note copied from
    QTest::addColumn<bool>("copiedSince");    // the user copied other text since
    QTest::addColumn<bool>("timeout");        // the time-out (else Erase password)
    QTest::addColumn<bool>("cleared");
    QTest::newRow("encrypted, time-out") << "Secret" << false << true << true;
    QTest::newRow("encrypted, forget") << "Secret" << false << false << true;
    QTest::newRow("encrypted, other text since, time-out") << "Secret" << true << true << false;
    QTest::newRow("encrypted, other text since, forget") << "Secret" << true << false << false;
    QTest::newRow("plain note, time-out") << "Plain" << false << true << false;
  }
  void clipboardWhenThePasswordGoes() {
    QFETCH(QString, copiedFrom);
    QFETCH(bool, copiedSince);
    QFETCH(bool, timeout);
    QFETCH(bool, cleared);
    World w;
    QVERIFY(Prepare(w));
    QVERIFY(w.frame.GetPasswordManager()->HasPassword());
    QVERIFY(Open(w, copiedFrom.toUtf8().constData()));
    CopyAll(w);
    const QString copied = ClipboardText();
    QVERIFY(!copied.isEmpty());
    QVERIFY(kSecret.startsWith(copied.left(6)) || copiedFrom == "Plain");
    QString expected = copied;
    if (copiedSince) {
      expected = QStringLiteral("a shopping list");
      QGuiApplication::clipboard()->setText(expected);
    }
    if (timeout) {
      PassIdleMinutes(w.frame, 6);
    } else {
      w.frame.SwitchPane(kPaneTree);
      w.frame.OnCommand(kCmdForgetPass);
    }
    QVERIFY(!w.frame.GetPasswordManager()->HasPassword());
    QCOMPARE(ClipboardText(), cleared ? QString() : expected);
    QVERIFY(!SecretClipboard::Instance().Holds(QClipboard::Clipboard));
  }

  // The same text put back by someone else (a clipboard manager taking the
  // clipboard over) is still recognised and cleared.
  void clipboardTakenOverWithTheSameTextIsCleared() {
    World w;
    QVERIFY(Prepare(w));
    QVERIFY(Open(w, "Secret"));
    CopyAll(w);
    const QString copied = ClipboardText();
    QVERIFY(copied.contains("31-7-22"));
    auto* takenOver = new QMimeData;
    takenOver->setText(copied);
    QGuiApplication::clipboard()->setMimeData(takenOver);
    PassIdleMinutes(w.frame, 6);
    QVERIFY(ClipboardText().isEmpty());
  }

  // After the note is closed, after the time-out and after the wrap switch,
  // neither edit window gives back any of the decrypted text, edits included,
  // through its text or its undo and redo stacks.
  void editorKeepsNothingOfAnEncryptedNote_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("closed") << "close";
    QTest::newRow("time-out") << "timeout";
    QTest::newRow("time-out after editing") << "edit timeout";
    QTest::newRow("wrap switched, then time-out") << "wrap timeout";
    QTest::newRow("replaced by another note") << "replace";
    QTest::newRow("forgotten") << "forget";
  }
  void editorKeepsNothingOfAnEncryptedNote() {
    QFETCH(QString, how);
    World w;
    QVERIFY(Prepare(w));
    QVERIFY(Open(w, "Secret"));
    QCOMPARE(w.editor->ActiveWindow()->toPlainText(), kSecret);
    if (how.contains("edit")) {
      w.editor->ActiveWindow()->moveCursor(QTextCursor::End);
      QTest::keyClicks(w.editor->ActiveWindow(), " and the key is under the mat");
      QTest::keyClick(w.editor->ActiveWindow(), Qt::Key_Backspace);
    }
    if (how.contains("wrap")) w.frame.OnCommand(kCmdWrapText);
    if (how.contains("timeout")) {
      PassIdleMinutes(w.frame, 6);
    } else if (how == "close") {
      w.frame.OnCommand(kCmdReturnList);
    } else if (how == "replace") {
      QVERIFY(Open(w, "Plain"));
    } else if (how == "forget") {
      w.frame.SwitchPane(kPaneTree);
      w.frame.OnCommand(kCmdForgetPass);
    }
    const QStringList left = Recoverable(w.editor);
    QVERIFY2(!AnyContains(left, "31-7-22"), qPrintable(left.join(" | ")));
    QVERIFY(!AnyContains(left, "under the mat"));
    QVERIFY(!AnyContains(left, "Secret"));
  }
};

QTEST_MAIN(SecretsTest)
#include "tst_secrets.moc"
