// The open note from the tree to the disk and back, driven through the
// editor's keys and the frame's calls: new notes, renames by headline, the
// save question, caret positions, read-only mode, wrap, date stamps, Find in
// the note, the New folder dialog and the password time-out.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QAbstractTextDocumentLayout>
#include <QTimer>
#include <QtTest>

#include "ViewsTestSupport.h"
#include "search/SearchEngine.h"
#include "store/NoteViewState.h"
#include "views/TreeViewFileItem.h"

class MemoManagerTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { SetClockForTesting(nullptr); }
  void newNoteTypedThenReturnToList();
  void changedHeadlineRenamesFileAndNode();
  void saveQuestion_data();
  void saveQuestion();
  void caretKeptInViewStateFile();
  void caretIgnoredWithoutKeepCaret();
  void readOnlyKeys();
  void unreadableNoteNeverSavedOverAnother();
  void damagedNoteToldWithoutAskingAgain();
  void wrapSwitchKeepsTextAndModified();
  void dateStampKeys();
  void contextMenuInsertsAtTapPoint();
  void searchSelectsMatch();
  void newFolderDialog_data();
  void newFolderDialog();
  void passwordTimeoutSavesNewEncryptedNote();
  void deletingOpenNoteInTwoPanesClearsEditor();
  void lineEndsKept_data();
  void lineEndsKept();
  void lineFeedNoteCaretAndSearch();
  void bytesTheEditorCannotKeep_data();
  void bytesTheEditorCannotKeep();
  void caretInALongNote_data();
  void caretInALongNote();
  void linesOfALongNote();
  void undoAcrossManyLines();
  void rightToLeftLineKeepsItsDirection();
  void otherCodePageNoteKept();
};

namespace {

// Answers the next modal dialog: the name into field 1008, then OK or Cancel.
void AnswerNewFolder(const QString& name, bool ok) {
  QTimer::singleShot(0, [name, ok] {
    QWidget* dialog = QApplication::activeModalWidget();
    QVERIFY(dialog);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("c1008"));
    QVERIFY(edit);
    QCOMPARE(edit->maxLength(), 259);
    QVERIFY(edit->text().isEmpty());
    QTest::keyClicks(edit, name);
    dialog->findChild<QPushButton*>(ok ? QStringLiteral("c1") : QStringLiteral("c2"))->click();
  });
}

FILETIME MinutesFromNow(int minutes) {
  SetClockForTesting(nullptr);
  return GetSystemTimeAsFileTime() + static_cast<FILETIME>(minutes) * 60 * 10000000ull;
}

}  // namespace

void MemoManagerTest::newNoteTypedThenReturnToList() {
  ViewsWorld w;
  w.MakeDir("Work");
  w.WriteFile("Work/zzz.txt", "zzz\r\n");
  w.Start();
  w.Select(w.Node({"Work", "zzz"}));
  // New memo: an empty editor without a location, then typing.
  w.mm.Clear();
  w.host.pane = kPaneEditor;
  w.Type("Shopping list");
  QTest::keyClick(w.editor.ActiveWindow(), Qt::Key_Return);
  w.Type("milk");
  QVERIFY(w.editor.IsModified());
  QCOMPARE(w.host.enabled[kCmdSave], true);
  QVERIFY(w.host.CloseNote(true));  // Escape: answered Yes
  QVERIFY(w.boxes.Shown(30));
  QCOMPARE(w.ReadFile("Work/Shopping list.txt"), QByteArray("Shopping list\r\nmilk"));
  QCOMPARE(w.host.pane, kPaneTree);
  TreeNode work = w.Node({"Work"});
  QCOMPARE(ViewsWorld::Labels(work), (QStringList{"Shopping list", "zzz"}));
  QCOMPARE(w.tree->currentItem()->text(0), QStringLiteral("Shopping list"));
  QCOMPARE(w.editor.GetLocation(), nullptr);  // single pane: the editor is cleared
  QCOMPARE(w.host.enabled[kCmdSave], false);
}

void MemoManagerTest::changedHeadlineRenamesFileAndNode() {
  ViewsWorld w;
  w.WriteFile("Plan.txt", "Plan\r\nstep one\r\n");
  w.WriteFile("Other.txt", "Other\r\n");
  w.Start();
  w.Select(w.Node({"Plan"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  QCOMPARE(w.host.pane, kPaneEditor);
  QTest::keyClick(w.editor.ActiveWindow(), Qt::Key_Home, Qt::ControlModifier);
  w.Type("Big ");
  QVERIFY(w.host.CloseNote(true));
  QCOMPARE(w.Entries(), (QStringList{"Big Plan.txt", "Other.txt"}));
  QCOMPARE(w.ReadFile("Big Plan.txt"), QByteArray("Big Plan\r\nstep one\r\n"));
  QCOMPARE(ViewsWorld::Labels(w.tree->GetNoteRoot()), (QStringList{"Big Plan", "Other"}));
  TreeNode node = w.tree->currentItem();
  QCOMPARE(node->text(0), QStringLiteral("Big Plan"));
  auto* item = dynamic_cast<TreeViewFileItem*>(w.tree->GetItem(node));
  QVERIFY(item);
  QCOMPARE(ToQ(item->GetURI().View()), QStringLiteral("nerlo://default/Big Plan.txt"));
}

void MemoManagerTest::saveQuestion_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("noDialog");
  QTest::addColumn<bool>("closed");
  QTest::addColumn<QByteArray>("file");
  QTest::newRow("yes") << IDYES << false << true << QByteArray("note\r\nnew");
  QTest::newRow("no") << IDNO << false << true << QByteArray("note\r\n");
  QTest::newRow("cancel") << IDCANCEL << false << false << QByteArray("note\r\n");
  QTest::newRow("no dialog") << 0 << true << true << QByteArray("note\r\nnew");
}

void MemoManagerTest::saveQuestion() {
  QFETCH(int, answer);
  QFETCH(bool, noDialog);
  QFETCH(bool, closed);
  QFETCH(QByteArray, file);
  ViewsWorld w;
  w.WriteFile("note.txt", "note\r\n");
  w.Start();
  Property::Instance().disableSaveDlg = noDialog;
  w.Select(w.Node({"note"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  QTest::keyClick(w.editor.ActiveWindow(), Qt::Key_End, Qt::ControlModifier);
  w.Type("new");
  if (answer) w.boxes.answers.push_back(answer);
  QCOMPARE(w.host.CloseNote(true), closed);
  QCOMPARE(w.boxes.Shown(30), !noDialog);
  QCOMPARE(w.ReadFile("note.txt"), file);
  if (!closed) {
    QCOMPARE(w.host.pane, kPaneEditor);
    QVERIFY(w.editor.IsModified());
    QCOMPARE(w.editor.ActiveWindow()->toPlainText(), QStringLiteral("note\nnew"));
  }
}

void MemoManagerTest::caretKeptInViewStateFile() {
  ViewsWorld w;
  w.WriteFile("c.txt", "ab\r\ncdef\r\n");
  w.Start();
  Property::Instance().keepCaret = 1;
  w.Select(w.Node({"c"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  // Leaving without moving the caret writes nothing.
  QVERIFY(w.host.CloseNote(true));
  QVERIFY(!w.Exists("c.txt.tdt"));
  w.Select(w.Node({"c"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  QTest::keyClick(w.editor.ActiveWindow(), Qt::Key_Down);
  QTest::keyClick(w.editor.ActiveWindow(), Qt::Key_Right);
  // "c" of the second line is passed: a b CR LF c, so index 5.
  QCOMPARE(w.editor.GetCaretIndex(), 5);
  QVERIFY(w.host.CloseNote(true));
  QCOMPARE(w.ReadFile("c.txt.tdt"), QByteArray("\x01\x05\0\0\0", 5));
  QCOMPARE(w.ReadFile("c.txt"), QByteArray("ab\r\ncdef\r\n"));
  w.Select(w.Node({"c"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  QCOMPARE(w.editor.GetCaretIndex(), 5);
  QCOMPARE(w.editor.ActiveWindow()->textCursor().position(), 4);
  // A position past the end of a text that became shorter lands at the end.
  w.host.CloseNote(true);
  QVERIFY(WriteViewState(w.root, u"c.txt", 500));
  w.Select(w.Node({"c"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  QCOMPARE(w.editor.ActiveWindow()->textCursor().position(), 8);
}

void MemoManagerTest::caretIgnoredWithoutKeepCaret() {
  ViewsWorld w;
  w.WriteFile("c.txt", "abcdef\r\n");
  w.WriteFile("c.txt.tdt", QByteArray("\x01\x03\0\0\0", 5));
  w.Start();
  w.Select(w.Node({"c"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  QCOMPARE(w.editor.GetCaretIndex(), 0);
  QCOMPARE(w.editor.GetLoadedCaretIndex(), 3);
}

void MemoManagerTest::readOnlyKeys() {
  ViewsWorld w;
  QByteArray lines;
  for (int i = 0; i < 200; ++i) lines += "line " + QByteArray::number(i) + "\r\n";
  w.WriteFile("ro.txt", "ro\r\n" + lines);
  w.Start();
  Property::Instance().openReadOnly = 1;
  w.Select(w.Node({"ro"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  QVERIFY(w.editor.IsReadOnly());
  EditWindow* e = w.editor.ActiveWindow();
  const QString before = e->toPlainText();
  w.Type("typed");
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClick(e, Qt::Key_Return);
  QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(e->toPlainText(), before);
  QVERIFY(!w.editor.IsModified());
  // Space pages down, Left pages up; BackSpace does nothing at all, so the
  // next edit after Ctrl+B lands where the caret was.
  QTest::keyClick(e, Qt::Key_Space);
  const int paged = e->textCursor().position();
  QVERIFY(paged > 0);
  QTest::keyClick(e, Qt::Key_Backspace);
  QCOMPARE(e->textCursor().position(), paged);
  QTest::keyClick(e, Qt::Key_Left);
  QVERIFY(e->textCursor().position() < paged);
  // Keys that only move the caret still do.
  const int upped = e->textCursor().position();
  QTest::keyClick(e, Qt::Key_Down);
  QVERIFY(e->textCursor().position() > upped);
  QCOMPARE(e->toPlainText(), before);
  // Ctrl+C still copies.
  QTextCursor c = e->textCursor();
  c.setPosition(0);
  c.setPosition(2, QTextCursor::KeepAnchor);
  e->setTextCursor(c);
  QApplication::clipboard()->clear();
  QTest::keyClick(e, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ro"));
  // Text dragged over a read-only note is refused, so no drag moves text
  // into or within it (a move would take the dragged text away).
  {
    QMimeData mime;
    mime.setText(QStringLiteral("dropped"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(e->viewport(), &enter);
    QVERIFY(!enter.isAccepted());
  }
  // Ctrl+B (command 40068) makes it editable; the frame goes on with it.
  QVERIFY(!w.editor.OnCommand(kCmdToggleReadOnly));
  QVERIFY(!w.editor.IsReadOnly());
  w.Type("x");
  QVERIFY(w.editor.IsModified());
}

// A note that cannot be read shows "Can't open memo" and leaves the
// editor without a location: made editable and saved, that text becomes a
// new note and never replaces the note shown before it.
void MemoManagerTest::unreadableNoteNeverSavedOverAnother() {
  ViewsWorld w;
  w.WriteFile("a.txt", "a\r\nkeep me\r\n");
  w.WriteFile("gone.txt", "gone\r\n");
  w.Start();
  NoteURI a, gone;
  QVERIFY(a.Init(u"nerlo://default/a.txt"));
  QVERIFY(gone.Init(u"nerlo://default/gone.txt"));
  QVERIFY(w.mm.Load(a));
  QVERIFY(QFile::remove(w.HostFile("gone.txt")));
  QVERIFY(!w.mm.Load(gone));
  QCOMPARE(w.editor.ActiveWindow()->toPlainText(), ToQ(Msg(32)));
  QVERIFY(w.editor.IsReadOnly());
  QCOMPARE(w.editor.GetLocation(), nullptr);
  QVERIFY(!w.mm.IsCurrentNote(u"nerlo://default/a.txt"));
  w.editor.OnCommand(kCmdToggleReadOnly);
  QTest::keyClick(w.editor.ActiveWindow(), Qt::Key_Home, Qt::ControlModifier);
  w.Type("x");
  w.Select(w.tree->GetNoteRoot());
  QVERIFY(w.mm.Save(nullptr, false));
  QCOMPARE(w.ReadFile("a.txt"), QByteArray("a\r\nkeep me\r\n"));
  QCOMPARE(w.Entries(), (QStringList{"a.txt", "xCan't open memo.txt"}));
}

// An encrypted note cut short cannot be opened by any password: the editor
// says it is damaged, asks for the password only once and keeps it.
void MemoManagerTest::damagedNoteToldWithoutAskingAgain() {
  ViewsWorld w;
  // "BF01", a length of 100 and a record of 32 bytes: 100 need 128.
  w.WriteFile("cut.chi", QByteArray("BF01\x64\0\0\0", 8) + QByteArray(32, '\x5A'));
  w.Start();
  w.passwords = {u"secret", u"another"};
  NoteURI cut;
  QVERIFY(cut.Init(u"nerlo://default/cut.chi"));
  QVERIFY(!w.mm.Load(cut));
  QCOMPARE(GetLastError(), ERROR_FILE_CORRUPT);
  QCOMPARE(w.editor.ActiveWindow()->toPlainText(), ToQ(Msg(295)));
  QVERIFY(w.editor.IsReadOnly());
  QCOMPARE(w.prompts, 1);
  QVERIFY(w.pm.HasPassword());
}

void MemoManagerTest::wrapSwitchKeepsTextAndModified() {
  ViewsWorld w;
  w.WriteFile("w.txt", "w\r\nsome text\xc2\xa0with a no-break space\r\n");
  w.Start();
  w.Select(w.Node({"w"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  w.Type("x");
  SecureText before;
  QVERIFY(w.editor.GetMemo(before));
  QVERIFY(w.editor.IsWrapping());
  QVERIFY(w.editor.SetFolding(false));
  QVERIFY(!w.editor.IsWrapping());
  QCOMPARE(w.editor.ActiveWindow(), w.editor.NoWrapWindow());
  QVERIFY(w.editor.NoWrapWindow()->isVisible());
  QVERIFY(!w.editor.WrapWindow()->isVisible());
  QVERIFY(w.editor.IsModified());
  SecureText after;
  QVERIFY(w.editor.GetMemo(after));
  QVERIFY(before.view() == after.view());
  QVERIFY(w.editor.SetFolding(true));
  QVERIFY(w.editor.IsWrapping());
  QVERIFY(w.editor.IsModified());
  QVERIFY(w.host.CloseNote(true));
  QCOMPARE(w.ReadFile("xw.txt"), QByteArray("xw\r\nsome text\xc2\xa0with a no-break space\r\n"));
}

void MemoManagerTest::dateStampKeys() {
  ViewsWorld w;
  w.WriteFile("Work/Ideas/d.txt", "d\r\n");
  w.Start();
  SYSTEMTIME t;
  t.wYear = 2004;
  t.wMonth = 2;
  t.wDay = 3;
  t.wHour = 9;
  t.wMinute = 5;
  t.wSecond = 7;
  FILETIME ft = 0;
  QVERIFY(SystemTimeToFileTime(&t, &ft));
  SetClockForTesting([ft] { return ft; });
  qputenv("TZ", "UTC");
  Property::Instance().dateFormat1 = u"%y/%M/%d %W";
  Property::Instance().dateFormat2 = u"%h:%m %f";
  QVERIFY(w.tree->ShowItemByURI(
      [] {
        NoteURI u;
        (void)u.Init(u"nerlo://default/Work/Ideas/d.txt");
        return u;
      }(),
      true, true));
  EditWindow* e = w.editor.ActiveWindow();
  QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(e, Qt::Key_1, Qt::ControlModifier);
  QTest::keyClick(e, Qt::Key_Return);
  QTest::keyClick(e, Qt::Key_2, Qt::ControlModifier);
  QTest::keyClick(e, Qt::Key_Return);
  w.editor.OnCommand(kCmdInsertDate2);
  QCOMPARE(e->toPlainText(),
           QStringLiteral("d\n2004/02/03 Tue\n09:05 \\Work\\Ideas\n09:05 \\Work\\Ideas"));
  QVERIFY(w.editor.IsModified());
  // A new note with nothing selected takes the root folder.
  w.mm.Clear();
  w.tree->setCurrentItem(nullptr);
  w.editor.OnCommand(kCmdInsertDate2);
  QCOMPARE(w.editor.ActiveWindow()->toPlainText(), QStringLiteral("09:05 \\"));
}

// Tap-and-hold (the right button) puts the caret where the pen is before
// the menu comes up, so a date stamp chosen there lands at that point; held
// on the selection it keeps the selection for Cut and Copy.
void MemoManagerTest::contextMenuInsertsAtTapPoint() {
  ViewsWorld w;
  w.WriteFile("m.txt", "m\r\nfirst line\r\nsecond line\r\n");
  w.Start();
  w.Select(w.Node({"m"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  Property::Instance().dateFormat1 = u"<1>";
  EditWindow* e = w.editor.ActiveWindow();
  QTextCursor c = e->textCursor();
  c.setPosition(0);
  e->setTextCursor(c);
  auto holdAt = [&](int position, const char* title) {
    SimpleEditor::SetMenuChooserForTesting([title](QMenu* menu) -> QAction* {
      for (QAction* a : menu->actions())
        if (a->text() == QString::fromLatin1(title)) return a;
      return nullptr;
    });
    QTextCursor at = e->textCursor();
    at.setPosition(position);
    const QPoint point = e->cursorRect(at).center();
    QTest::mousePress(e->viewport(), Qt::RightButton, {}, point);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, point, e->viewport()->mapToGlobal(point));
    QApplication::sendEvent(e->viewport(), &menuEvent);
    QTest::mouseRelease(e->viewport(), Qt::RightButton, {}, point);
    SimpleEditor::SetMenuChooserForTesting(nullptr);
  };
  // "second" starts at 13 ("m\n" 2, "first line\n" 11).
  holdAt(13, "Insert date1");
  QCOMPARE(e->toPlainText(), QStringLiteral("m\nfirst line\n<1>second line\n"));
  c = e->textCursor();
  c.setPosition(2);
  c.setPosition(7, QTextCursor::KeepAnchor);
  e->setTextCursor(c);
  QApplication::clipboard()->clear();
  holdAt(4, "Copy");
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("first"));
}

void MemoManagerTest::searchSelectsMatch() {
  ViewsWorld w;
  w.WriteFile("s.txt", "s\r\nfind me\r\nand find me again\r\n");
  w.Start();
  w.Select(w.Node({"s"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  QVERIFY(!w.mm.Search(true, true, true));  // no search yet
  auto engine = std::make_unique<SearchEngine>();
  QVERIFY(engine->Init(false, false, &w.pm));
  std::string error;
  QVERIFY(engine->Prepare(u"find", false, error));
  w.mm.SetSearchEngine(std::move(engine));
  QVERIFY(w.mm.Search(true, true, true));
  QTextCursor c = w.editor.ActiveWindow()->textCursor();
  QCOMPARE(c.selectedText(), QStringLiteral("find"));
  QCOMPARE(c.selectionStart(), 2);
  QVERIFY(w.mm.Search(false, true, true));
  c = w.editor.ActiveWindow()->textCursor();
  QCOMPARE(c.selectionStart(), 14);
  QCOMPARE(c.selectedText(), QStringLiteral("find"));
  QVERIFY(!w.mm.Search(false, true, true));
  QVERIFY(w.boxes.Shown(51));
  QVERIFY(w.mm.Search(false, false, false));
  QCOMPARE(w.editor.ActiveWindow()->textCursor().selectionStart(), 2);
  // Starting again going backward begins at the end of the note: the last
  // match is found first.
  QVERIFY(w.mm.Search(true, false, false));
  QCOMPARE(w.editor.ActiveWindow()->textCursor().selectionStart(), 14);
}

void MemoManagerTest::newFolderDialog_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<bool>("result");
  QTest::addColumn<QStringList>("entries");
  QTest::newRow("created") << "Fresh  " << true << true << QStringList{"Fresh", "n.txt"};
  QTest::newRow("cancelled") << "Fresh" << false << true << QStringList{"n.txt"};
  QTest::newRow("separator refused") << "a\\b" << true << false << QStringList{"n.txt"};
  QTest::newRow("dot dot refused") << ".." << true << false << QStringList{"n.txt"};
}

void MemoManagerTest::newFolderDialog() {
  QFETCH(QString, name);
  QFETCH(bool, ok);
  QFETCH(bool, result);
  QFETCH(QStringList, entries);
  ViewsWorld w;
  w.WriteFile("Box/n.txt", "n\r\n");
  w.Start();
  w.Select(w.Node({"Box", "n"}));
  AnswerNewFolder(name, ok);
  QCOMPARE(w.mm.NewFolder(&w.window, nullptr), result);
  QCOMPARE(w.Entries("Box"), entries);
  if (entries.size() == 2) {
    QCOMPARE(ViewsWorld::Labels(w.Node({"Box"})), (QStringList{"Fresh", "n"}));
  }
}

void MemoManagerTest::passwordTimeoutSavesNewEncryptedNote() {
  ViewsWorld w;
  w.WriteFile("Vault/plain.txt", "plain\r\n");
  w.Start();
  // Make an encrypted note through the tree, with a scripted password.
  w.passwords.push_back(u"secret");
  w.Select(w.Node({"Vault", "plain"}));
  w.tree->OnCommand(kCmdEncrypt);
  QCOMPARE(w.Entries("Vault"), QStringList{"plain.chi"});
  const QByteArray stored = w.ReadFile("Vault/plain.chi");
  QVERIFY(w.pm.HasPassword());

  // Open it, change it, and let the idle time pass.
  w.Select(w.Node({"Vault", "plain"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  QCOMPARE(w.host.pane, kPaneEditor);
  QTest::keyClick(w.editor.ActiveWindow(), Qt::Key_End, Qt::ControlModifier);
  w.Type("unsaved words");
  const FILETIME later = MinutesFromNow(6);
  SetClockForTesting([later] { return later; });
  w.pm.CheckTimeout();

  QVERIFY(!w.pm.HasPassword());
  QCOMPARE(w.editor.GetLocation(), nullptr);
  QVERIFY(w.editor.ActiveWindow()->toPlainText().isEmpty());
  QVERIFY(!w.boxes.Shown(30));  // no question
  QCOMPARE(w.Entries("Vault"), (QStringList{"plain(1).chi", "plain.chi"}));
  QCOMPARE(w.ReadFile("Vault/plain.chi"), stored);
  QVERIFY(w.ReadFile("Vault/plain(1).chi").startsWith("BF01"));
  QVERIFY(!w.ReadFile("Vault/plain(1).chi").contains("unsaved"));
  TreeNode fresh = w.Node({"Vault", "plain(1)"});
  QVERIFY(fresh);
  QCOMPARE(w.tree->NodeImage(fresh), kImageCryptNote);

  // The new note holds the changes, behind the same password.
  SetClockForTesting(nullptr);
  w.passwords.push_back(u"secret");
  w.host.pane = kPaneTree;
  w.Select(fresh);
  QTest::keyClick(w.tree, Qt::Key_Return);
  QCOMPARE(w.editor.ActiveWindow()->toPlainText(), QStringLiteral("plain\nunsaved words"));
}

void MemoManagerTest::deletingOpenNoteInTwoPanesClearsEditor() {
  ViewsWorld w(true);
  w.WriteFile("open.txt", "open\r\n");
  w.Start();
  w.Select(w.Node({"open"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  w.Type("changed ");
  w.host.pane = kPaneTree;
  w.Select(w.Node({"open"}));
  w.tree->OnCommand(kCmdDelete);
  QCOMPARE(w.boxes.boxes.size(), std::size_t(1));  // only "Delete selected memo?"
  QVERIFY(!w.Exists("open.txt"));
  QCOMPARE(w.editor.GetLocation(), nullptr);
  QVERIFY(w.editor.ActiveWindow()->toPlainText().isEmpty());
}

QTEST_MAIN(MemoManagerTest)
#include "tst_memomanager.moc"

// A note made on Linux keeps its LF line ends; CR LF notes and new notes
// keep CR LF.
void MemoManagerTest::lineEndsKept_data() {
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<QByteArray>("after");
  QTest::newRow("lf") << QByteArray("note\nold") << QByteArray("note\nold\nnew\nline");
  QTest::newRow("crlf") << QByteArray("note\r\nold")
                        << QByteArray("note\r\nold\r\nnew\r\nline");
  QTest::newRow("one line") << QByteArray("note") << QByteArray("note\r\nnew\r\nline");
}

void MemoManagerTest::lineEndsKept() {
  QFETCH(QByteArray, before);
  QFETCH(QByteArray, after);
  ViewsWorld w;
  w.WriteFile("note.txt", before);
  w.Start();
  Property::Instance().disableSaveDlg = 1;
  w.Select(w.Node({"note"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  QVERIFY(!w.editor.IsReadOnly());
  QTest::keyClick(w.editor.ActiveWindow(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(w.editor.ActiveWindow(), Qt::Key_Return);
  w.Type("new");
  QTest::keyClick(w.editor.ActiveWindow(), Qt::Key_Return);
  w.Type("line");
  QVERIFY(w.host.CloseNote(true));
  QCOMPARE(w.ReadFile("note.txt"), after);
}

// Caret positions and matches count an LF as one character in an LF note.
void MemoManagerTest::lineFeedNoteCaretAndSearch() {
  ViewsWorld w;
  w.WriteFile("c.txt", "ab\ncdef find\n");
  w.Start();
  Property::Instance().keepCaret = 1;
  w.Select(w.Node({"c"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  QTest::keyClick(w.editor.ActiveWindow(), Qt::Key_Down);
  QTest::keyClick(w.editor.ActiveWindow(), Qt::Key_Right);
  QCOMPARE(w.editor.GetCaretIndex(), 4);  // a b LF c
  QVERIFY(w.host.CloseNote(true));
  QCOMPARE(w.ReadFile("c.txt.tdt"), QByteArray("\x01\x04\0\0\0", 5));
  w.Select(w.Node({"c"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  QCOMPARE(w.editor.ActiveWindow()->textCursor().position(), 4);
  auto engine = std::make_unique<SearchEngine>();
  QVERIFY(engine->Init(false, false, &w.pm));
  std::string error;
  QVERIFY(engine->Prepare(u"find", false, error));
  w.mm.SetSearchEngine(std::move(engine));
  QVERIFY(w.mm.Search(true, true, true));
  QTextCursor c = w.editor.ActiveWindow()->textCursor();
  QCOMPARE(c.selectedText(), QStringLiteral("find"));
  QCOMPARE(c.selectionStart(), 8);
}

// What the edit control cannot give back as it was opens read-only with a
// message, and nothing is written; what it can keep opens for editing and
// keeps its bytes around the edit.
void MemoManagerTest::bytesTheEditorCannotKeep_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("readOnly");
  // The first line is "n" in each, so the note keeps its name.
  QTest::newRow("lone cr") << QByteArray("n\r\na\rb") << true;
  QTest::newRow("mixed line ends") << QByteArray("n\r\nb\nc") << true;
  QTest::newRow("line separator") << QByteArray("n\r\na\xE2\x80\xA8z") << true;
  QTest::newRow("nul") << QByteArray("n\r\na\0b", 6) << false;
  QTest::newRow("not utf-8") << QByteArray("n\r\ncaf\xE9\xFF\xFE") << false;
  QTest::newRow("no-break space") << QByteArray("n\r\na\xC2\xA0z") << false;
  QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "n\r\na") << false;
  QTest::newRow("control characters") << QByteArray("n\r\n\x01\x1B[0m\x7F") << false;
  QTest::newRow("paragraph separator") << QByteArray("n\r\na\xE2\x80\xA9z") << true;
  QTest::newRow("surrogate pair") << QByteArray("n\r\na\xF0\x9F\x98\x80z") << false;
  QTest::newRow("tab and accents") << QByteArray("n\r\n\tcaf\xC3\xA9") << false;
  // The editor takes a long note in pieces of 65,536 characters.
  QByteArray lines("n\r\n");
  while (lines.size() < 200000) lines += "a line of a long note\r\n";
  QTest::newRow("longer than a load piece") << lines << false;
  QTest::newRow("one LF far into the note") << lines + "b\nc" << true;
  QTest::newRow("one lone CR far into the note") << lines + "b\rc" << true;
  QByteArray feeds("n\n");
  for (int i = 0; i < 300; ++i) feeds += "line " + QByteArray::number(i) + "\n";
  QTest::newRow("many LF lines") << feeds << false;
  QTest::newRow("many LF lines, one CR LF") << feeds + "b\r\nc" << true;
  QTest::newRow("line separator far into the note") << lines + "b\xE2\x80\xA8" "c" << true;
  QTest::newRow("paragraph separator far into the note") << lines + "b\xE2\x80\xA9" "c" << true;
  QTest::newRow("right-to-left lines among many")
      << lines + "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\r\n" + lines + "\xE2\x80\x8F!\r\nz" << false;
  QTest::newRow("empty lines far into the note") << lines + "\r\n\r\n\r\n" << false;
  // The bytes are decoded in pieces of about 65,536 bytes, cut after an
  // ASCII byte.
  QByteArray accents("n\r\n");
  for (int i = 0; i < 40000; ++i) accents += "\xC3\xA9";
  QTest::newRow("no ASCII byte for a whole piece") << accents + "\r\nz" << false;
  QTest::newRow("not utf-8 far into the note") << lines + "caf\xE9\xFF\r\nz" << false;
  QByteArray split("n\r\n");
  while (split.size() < 65535) split += "a";
  QTest::newRow("CR LF across a piece") << split + "\r\nz" << false;
  QTest::newRow("lone CR at a piece end") << split + "\rz" << true;
}

namespace {

// "n" and 80 lines "a00" to "a79", each with its line end: more lines than
// the editor keeps in one block.
QByteArray EightyLines(const QByteArray& lineEnd) {
  QByteArray text = "n" + lineEnd;
  for (int i = 0; i < 80; ++i) text += "a" + QByteArray::number(i).rightJustified(2, '0') + lineEnd;
  return text;
}

}  // namespace

// Caret positions kept in the view-state file count CR LF as two; in the
// editor a line end is one position, whichever block or line the line is in.
void MemoManagerTest::caretInALongNote_data() {
  QTest::addColumn<bool>("lineFeeds");
  QTest::addColumn<int>("caret");     // as kept in the file
  QTest::addColumn<int>("position");  // in the editor
  QTest::addColumn<int>("back");      // GetCaretIndex afterwards
  // "n" CR LF is 3 characters, each line 5 (2 and 4 in the editor).
  QTest::newRow("first line") << false << 1 << 1 << 1;
  QTest::newRow("in line 40") << false << 3 + 5 * 40 + 1 << 2 + 4 * 40 + 1 << 3 + 5 * 40 + 1;
  QTest::newRow("end of line 40") << false << 3 + 5 * 40 + 3 << 2 + 4 * 40 + 3 << 3 + 5 * 40 + 3;
  QTest::newRow("between CR and LF") << false << 3 + 5 * 40 + 4 << 2 + 4 * 40 + 3
                                     << 3 + 5 * 40 + 3;
  QTest::newRow("start of line 79") << false << 3 + 5 * 79 << 2 + 4 * 79 << 3 + 5 * 79;
  QTest::newRow("past the end") << false << 5000 << 2 + 4 * 80 << 3 + 5 * 80;
  QTest::newRow("lf: in line 40") << true << 2 + 4 * 40 + 1 << 2 + 4 * 40 + 1 << 2 + 4 * 40 + 1;
  QTest::newRow("lf: past the end") << true << 5000 << 2 + 4 * 80 << 2 + 4 * 80;
}

void MemoManagerTest::caretInALongNote() {
  QFETCH(bool, lineFeeds);
  QFETCH(int, caret);
  QFETCH(int, position);
  QFETCH(int, back);
  ViewsWorld w;
  w.WriteFile("n.txt", EightyLines(lineFeeds ? "\n" : "\r\n"));
  w.Start();
  Property::Instance().keepCaret = 1;
  QVERIFY(WriteViewState(w.root, u"n.txt", caret));
  w.Select(w.Node({"n"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  QCOMPARE(w.editor.ActiveWindow()->textCursor().position(), position);
  QCOMPARE(w.editor.GetCaretIndex(), back);
}

// Keys, a triple click, Find and the scroll range go by the note's lines.
void MemoManagerTest::linesOfALongNote() {
  ViewsWorld w;
  w.WriteFile("n.txt", EightyLines("\r\n"));
  w.Start();
  w.Select(w.Node({"n"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  EditWindow* edit = w.editor.ActiveWindow();
  QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < 41; ++i) QTest::keyClick(edit, Qt::Key_Down);
  QTest::keyClick(edit, Qt::Key_End);
  QCOMPARE(w.editor.GetCaretIndex(), 3 + 5 * 40 + 3);
  QTest::keyClick(edit, Qt::Key_Home);
  QCOMPARE(w.editor.GetCaretIndex(), 3 + 5 * 40);
  QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
  QCOMPARE(edit->textCursor().selectedText(), QStringLiteral("a40"));
  // A third click selects the line clicked, not the lines around it.
  QTextCursor at(edit->document());
  at.setPosition(2 + 4 * 50 + 1);
  edit->setTextCursor(at);
  edit->ensureCursorVisible();
  const QPoint point = edit->cursorRect(at).center();
  QTest::mouseDClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, point);
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, point);
  QCOMPARE(edit->textCursor().selectedText(), QStringLiteral("a50"));
  auto engine = std::make_unique<SearchEngine>();
  QVERIFY(engine->Init(false, false, &w.pm));
  std::string error;
  QVERIFY(engine->Prepare(u"a60", false, error));
  w.mm.SetSearchEngine(std::move(engine));
  QVERIFY(w.mm.Search(true, true, true));
  QCOMPARE(edit->textCursor().selectionStart(), 2 + 4 * 60);
  QCOMPARE(edit->textCursor().selectedText(), QStringLiteral("a60"));
  // Without wrapping every line is one line of the scroll range ("n", 80
  // lines and the empty one after the last line end), also after a resize.
  QVERIFY(w.editor.SetFolding(false));
  QTextDocument* doc = w.editor.ActiveWindow()->document();
  QCOMPARE(doc->documentLayout()->documentSize().height(), 82.0);
  w.editor.MoveWindow(0, 300, 400, 300);
  QCOMPARE(doc->documentLayout()->documentSize().height(), 82.0);
  QCOMPARE(w.editor.ActiveWindow()->verticalScrollBar()->maximum() +
               w.editor.ActiveWindow()->verticalScrollBar()->pageStep(),
           82);
}

// Lines removed across the editor's blocks come back whole with Undo.
void MemoManagerTest::undoAcrossManyLines() {
  ViewsWorld w;
  const QByteArray bytes = EightyLines("\r\n");
  w.WriteFile("n.txt", bytes);
  w.Start();
  w.Select(w.Node({"n"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  EditWindow* edit = w.editor.ActiveWindow();
  QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < 26; ++i) QTest::keyClick(edit, Qt::Key_Down);
  for (int i = 0; i < 10; ++i) QTest::keyClick(edit, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  w.Type("x");
  SecureText edited;
  QVERIFY(w.editor.GetMemo(edited));
  QByteArray expected = bytes;
  expected.replace(3 + 5 * 25, 50, "x");
  QCOMPARE(QString(ToQ(edited.view())).toUtf8(), expected);
  QVERIFY(w.editor.OnCommand(kCmdUndo));
  QVERIFY(w.editor.OnCommand(kCmdUndo));
  SecureText undone;
  QVERIFY(w.editor.GetMemo(undone));
  QCOMPARE(QString(ToQ(undone.view())).toUtf8(), bytes);
}

// A right-to-left line among left-to-right ones is laid out right to left,
// the lines around it left to right.
void MemoManagerTest::rightToLeftLineKeepsItsDirection() {
  ViewsWorld w;
  w.WriteFile("n.txt", "n\r\nabc\r\n\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\r\ndef\r\n");
  w.Start();
  w.Select(w.Node({"n"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  QTextDocument* doc = w.editor.ActiveWindow()->document();
  QCOMPARE(doc->findBlock(2 + 4 + 1).textDirection(), Qt::RightToLeft);
  QCOMPARE(doc->findBlock(2 + 4 + 5 + 1).textDirection(), Qt::LeftToRight);
  QCOMPARE(doc->findBlock(1).textDirection(), Qt::LeftToRight);
}

void MemoManagerTest::bytesTheEditorCannotKeep() {
  QFETCH(QByteArray, bytes);
  QFETCH(bool, readOnly);
  ViewsWorld w;
  w.WriteFile("n.txt", bytes);
  w.Start();
  Property::Instance().disableSaveDlg = 1;
  w.Select(w.Node({"n"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  QCOMPARE(w.editor.IsReadOnly(), readOnly);
  QCOMPARE(w.boxes.Shown(290), readOnly);
  QTest::keyClick(w.editor.ActiveWindow(), Qt::Key_End, Qt::ControlModifier);
  w.Type("+");
  QVERIFY(w.host.CloseNote(true));
  QCOMPARE(w.ReadFile("n.txt"), readOnly ? bytes : bytes + "+");
}

// A note in another device code page is decoded whole and kept as it was.
void MemoManagerTest::otherCodePageNoteKept() {
  SetACPForTesting(1252);
  ViewsWorld w;
  w.WriteFile("n.txt", "n\r\ncaf\xE9\r\nz");
  w.Start();
  Property::Instance().disableSaveDlg = 1;
  w.Select(w.Node({"n"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  QCOMPARE(w.editor.ActiveWindow()->toPlainText(), QString::fromUtf8("n\ncaf\xC3\xA9\nz"));
  QVERIFY(!w.editor.IsReadOnly());
  QTest::keyClick(w.editor.ActiveWindow(), Qt::Key_End, Qt::ControlModifier);
  w.Type("+");
  QVERIFY(w.host.CloseNote(true));
  SetACPForTesting(0);
  QCOMPARE(w.ReadFile("n.txt"), QByteArray("n\r\ncaf\xE9\r\nz+"));
}
