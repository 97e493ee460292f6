// The editor holds several lines of a note in one document block. Whatever
// the keys do across those lines and across the ends of blocks must be what
// they do in a plain edit control holding one block per line: each case
// runs the same keys in the editor (the note opened from the tree) and in
// such a control, and compares caret, selection and text.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

#include "ViewsTestSupport.h"
#include "search/SearchEngine.h"
#include "views/SecretClipboard.h"

namespace {

// "n" and 80 lines of three words each; the editor's first block ends
// after line 31 (line 0 is "n").
QByteArray Lines(const QByteArray& lineEnd) {
  QByteArray text = "n" + lineEnd;
  for (int i = 1; i <= 80; ++i) {
    const QByteArray n = QByteArray::number(i).rightJustified(2, '0');
    text += "w" + n + " x" + n + " y" + n + lineEnd;
  }
  return text;
}

// Position of a line's column in the editor (every line break one).
int At(int line, int column) { return line == 0 ? column : 2 + (line - 1) * 12 + column; }

struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
};

void Press(QWidget* w, const std::vector<Key>& keys) {
  for (const Key& k : keys) QTest::keyClick(w, k.key, k.mods);
}

// Types text of any script, a key event per character.
void TypeText(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    // The character travels in the event's text, so no key code is needed for it and letters
    // outside the Latin keyboard can be sent.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
    // As typed: the event loop runs between two keys.
    QCoreApplication::processEvents();
  }
}

// Both line breaks the documents use, read as LF.
QString Plain(QString s) {
  // Qt gives U+2028 for a break inside a block and U+2029 for one between blocks. The editor has
  // both and the control to compare with has the second alone, so raw texts would differ although
  // the lines agree.
  s.replace(QChar::LineSeparator, u'\n');
  s.replace(QChar::ParagraphSeparator, u'\n');
  return s;
}

}  // namespace

// Lets QtTest carry the key list in a data column. It has to stand outside the unnamed namespace,
// because it specializes a template of Qt's.
Q_DECLARE_METATYPE(std::vector<Key>)

class EditorLinesTest : public QObject {
  Q_OBJECT

 private slots:
  void keysAsWithABlockPerLine_data();
  void keysAsWithABlockPerLine();
  void typedDirectionAsWithABlockPerLine_data();
  void typedDirectionAsWithABlockPerLine();
  void directionOfStampsAndComposedText();
  void pasteIntoJoinedLinesSaves_data();
  void pasteIntoJoinedLinesSaves();
  void copyGivesLineFeeds();
  void wrapSwitchKeepsCaretAndSelection_data();
  void wrapSwitchKeepsCaretAndSelection();
  void fontChangeKeepsTheScrollRange();
  void findSelectsAcrossJoinedLines_data();
  void findSelectsAcrossJoinedLines();
  void encryptedNoteOfManyLines();
};

void EditorLinesTest::keysAsWithABlockPerLine_data() {
  QTest::addColumn<int>("line");
  QTest::addColumn<int>("column");
  QTest::addColumn<std::vector<Key>>("keys");
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  // Line 31 ends the first block; lines 10 and 11 are joined in it.
  QTest::newRow("down over a block end") << 30 << 5 << std::vector<Key>{{Qt::Key_Down}, {Qt::Key_Down}, {Qt::Key_Down}};
  QTest::newRow("up over a block end") << 33 << 7 << std::vector<Key>{{Qt::Key_Up}, {Qt::Key_Up}, {Qt::Key_Up}};
  QTest::newRow("shift+down over a block end") << 30 << 2 << std::vector<Key>{{Qt::Key_Down, shift}, {Qt::Key_Down, shift}};
  QTest::newRow("shift+up inside a block") << 12 << 2 << std::vector<Key>{{Qt::Key_Up, shift}, {Qt::Key_Up, shift}};
  QTest::newRow("end then right over a block end") << 31 << 0 << std::vector<Key>{{Qt::Key_End}, {Qt::Key_Right}, {Qt::Key_Right}};
  QTest::newRow("end then right inside a block") << 10 << 0 << std::vector<Key>{{Qt::Key_End}, {Qt::Key_Right}};
  QTest::newRow("left over a block end") << 32 << 1 << std::vector<Key>{{Qt::Key_Left}, {Qt::Key_Left}, {Qt::Key_Left}};
  QTest::newRow("home and shift+end") << 11 << 5 << std::vector<Key>{{Qt::Key_Home}, {Qt::Key_End, shift}};
  QTest::newRow("shift+home") << 32 << 5 << std::vector<Key>{{Qt::Key_Home, shift}};
  QTest::newRow("ctrl+right over a block end") << 31 << 5 << std::vector<Key>{{Qt::Key_Right, ctrl}, {Qt::Key_Right, ctrl}, {Qt::Key_Right, ctrl}};
  QTest::newRow("ctrl+right inside a block") << 10 << 5 << std::vector<Key>{{Qt::Key_Right, ctrl}, {Qt::Key_Right, ctrl}, {Qt::Key_Right, ctrl}};
  QTest::newRow("ctrl+left over a block end") << 32 << 5 << std::vector<Key>{{Qt::Key_Left, ctrl}, {Qt::Key_Left, ctrl}, {Qt::Key_Left, ctrl}};
  QTest::newRow("ctrl+left inside a block") << 11 << 5 << std::vector<Key>{{Qt::Key_Left, ctrl}, {Qt::Key_Left, ctrl}, {Qt::Key_Left, ctrl}};
  QTest::newRow("ctrl+shift+right over a block end") << 31 << 8 << std::vector<Key>{{Qt::Key_Right, ctrlShift}, {Qt::Key_Right, ctrlShift}};
  QTest::newRow("ctrl+shift+left inside a block") << 11 << 1 << std::vector<Key>{{Qt::Key_Left, ctrlShift}, {Qt::Key_Left, ctrlShift}};
  QTest::newRow("page down") << 20 << 3 << std::vector<Key>{{Qt::Key_PageDown}};
  QTest::newRow("page up") << 60 << 3 << std::vector<Key>{{Qt::Key_PageUp}};
  QTest::newRow("shift+page down") << 25 << 3 << std::vector<Key>{{Qt::Key_PageDown, shift}};
  QTest::newRow("ctrl+end") << 5 << 0 << std::vector<Key>{{Qt::Key_End, ctrl}};
  QTest::newRow("ctrl+shift+home") << 40 << 4 << std::vector<Key>{{Qt::Key_Home, ctrlShift}};
  QTest::newRow("delete a block end") << 31 << 11 << std::vector<Key>{{Qt::Key_Delete}, {Qt::Key_Delete}};
  QTest::newRow("delete a line end inside a block") << 10 << 11 << std::vector<Key>{{Qt::Key_Delete}};
  // The mirror case: the first Backspace joins the two lines, the second takes the "1" of "y31".
  QTest::newRow("backspace a block end") << 32 << 0 << std::vector<Key>{{Qt::Key_Backspace}, {Qt::Key_Backspace}};
  QTest::newRow("backspace a line end inside a block") << 11 << 0 << std::vector<Key>{{Qt::Key_Backspace}};
  QTest::newRow("ctrl+backspace over a block end") << 32 << 0 << std::vector<Key>{{Qt::Key_Backspace, ctrl}};
  QTest::newRow("ctrl+delete over a line end") << 10 << 11 << std::vector<Key>{{Qt::Key_Delete, ctrl}};
  QTest::newRow("ctrl+delete in the last word of a line") << 10 << 9 << std::vector<Key>{{Qt::Key_Delete, ctrl}};
  QTest::newRow("ctrl+backspace at a line start inside a block") << 11 << 0 << std::vector<Key>{{Qt::Key_Backspace, ctrl}, {Qt::Key_Backspace, ctrl}};
  QTest::newRow("enter inside a block") << 10 << 4 << std::vector<Key>{{Qt::Key_Return}, {Qt::Key_Up}, {Qt::Key_Down}, {Qt::Key_Down}};
  QTest::newRow("shift+enter") << 31 << 4 << std::vector<Key>{{Qt::Key_Return, shift}, {Qt::Key_Down}, {Qt::Key_Down}};
  QTest::newRow("tab") << 31 << 11 << std::vector<Key>{{Qt::Key_Tab}, {Qt::Key_Right}};
  QTest::newRow("select over a block end and delete") << 30 << 6 << std::vector<Key>{{Qt::Key_Down, shift}, {Qt::Key_Down, shift}, {Qt::Key_Delete}, {Qt::Key_Down}};
  QTest::newRow("select over a block end, type, undo") << 30 << 6 << std::vector<Key>{{Qt::Key_Down, shift}, {Qt::Key_Down, shift}, {Qt::Key_Z}, {Qt::Key_Z, ctrl}};
  QTest::newRow("delete a block end, undo, redo") << 31 << 11 << std::vector<Key>{{Qt::Key_Delete}, {Qt::Key_Z, ctrl}, {Qt::Key_Z, ctrlShift}};
  QTest::newRow("select all, delete, undo") << 3 << 0 << std::vector<Key>{{Qt::Key_A, ctrl}, {Qt::Key_Delete}, {Qt::Key_Z, ctrl}, {Qt::Key_Down}};
}

// The plain control serves as the model: nothing is written down as expected, so a row needs just
// a start position and keys.
void EditorLinesTest::keysAsWithABlockPerLine() {
  QFETCH(int, line);
  QFETCH(int, column);
  QFETCH(std::vector<Key>, keys);
  ViewsWorld w;
  const QByteArray bytes = Lines("\r\n");
  w.WriteFile("n.txt", bytes);
  w.Start();
  w.Select(w.Node({"n"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  EditWindow* edit = w.editor.ActiveWindow();
  // Guards the premise: with a block per line the comparison below would pass without testing
  // joined lines.
  QVERIFY(edit->document()->blockCount() < 10);  // lines are joined
  // The control to compare with: one block per line, the same size and font.
  QPlainTextEdit plain(&w.window);
  // Size, font, wrapping and tab width decide how many rows a page holds, and so where Page Up and
  // Page Down land and what the scroll bar shows.
  plain.setGeometry(edit->geometry());
  plain.setFont(edit->font());
  plain.setLineWrapMode(edit->lineWrapMode());
  plain.setTabStopDistance(edit->tabStopDistance());
  plain.setPlainText(QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  QCOMPARE(plain.document()->blockCount(), 82);
  plain.show();
  // Both start from the same caret and are scrolled to it, or the scroll values compared at the
  // end would differ from the outset. The cast gives the list a single element type.
  for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(edit), &plain}) {
    QTextCursor c = e->textCursor();
    c.setPosition(At(line, column));
    e->setTextCursor(c);
    e->ensureCursorVisible();
  }
  Press(&plain, keys);
  Press(edit, keys);
  const QTextCursor want = plain.textCursor();
  const QTextCursor got = edit->textCursor();
  QCOMPARE(got.position(), want.position());
  // Position and anchor are compared one by one, so a selection of the right text made in the
  // wrong direction fails.
  QCOMPARE(got.anchor(), want.anchor());
  QCOMPARE(Plain(got.selectedText()), Plain(want.selectedText()));
  QCOMPARE(Plain(edit->document()->toRawText()), Plain(plain.document()->toRawText()));
  QCOMPARE(edit->verticalScrollBar()->value(), plain.verticalScrollBar()->value());
}

// Right-to-left text typed or pasted into joined lines is laid out as it
// would be in a block of its own, and the lines around it keep theirs.
void EditorLinesTest::typedDirectionAsWithABlockPerLine_data() {
  QTest::addColumn<int>("line");
  QTest::addColumn<int>("column");
  QTest::addColumn<std::vector<Key>>("before");  // keys before the typing
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("undo");  // Ctrl+Z afterwards
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  // Eight bytes of UTF-8 that make four letters, so hebrew.size() is 4.
  const QString hebrew = QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
  QTest::newRow("at a line start") << 10 << 0 << std::vector<Key>{} << hebrew << false;
  QTest::newRow("on a new line") << 10 << 11 << std::vector<Key>{{Qt::Key_Return}} << hebrew << false;
  QTest::newRow("on a new line at a block's start") << 31 << 11 << std::vector<Key>{{Qt::Key_Return}} << hebrew << false;
  QTest::newRow("after a line's words") << 12 << 11 << std::vector<Key>{} << hebrew << false;
  QTest::newRow("over a selection of many blocks") << 5 << 4 << std::vector<Key>{{Qt::Key_Down, shift}, {Qt::Key_Down, shift}, {Qt::Key_PageDown, shift}, {Qt::Key_PageDown, shift}} << hebrew << false;
  QTest::newRow("over a selection from a block's end") << 31 << 11 << std::vector<Key>{{Qt::Key_Down, shift}, {Qt::Key_Down, shift}} << hebrew << false;
  // U+200F is the right-to-left mark: it shows nothing but still sets the direction of the line it
  // begins.
  QTest::newRow("a mark at a line start") << 14 << 0 << std::vector<Key>{} << QString(QChar(0x200F)) << false;
  // One Undo takes back what was typed (the new blocks are a step of their
  // own, which changes no text).
  QTest::newRow("then undone") << 10 << 0 << std::vector<Key>{} << hebrew << true;
  QTest::newRow("a character then undone") << 10 << 0 << std::vector<Key>{} << hebrew.left(1) << true;
  QTest::newRow("on a new line, then undone") << 20 << 11 << std::vector<Key>{{Qt::Key_Return}} << hebrew.left(1) << true;
}

void EditorLinesTest::typedDirectionAsWithABlockPerLine() {
  QFETCH(int, line);
  QFETCH(int, column);
  QFETCH(std::vector<Key>, before);
  QFETCH(QString, typed);
  QFETCH(bool, undo);
  ViewsWorld w;
  const QByteArray bytes = Lines("\r\n");
  w.WriteFile("n.txt", bytes);
  w.Start();
  w.Select(w.Node({"n"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  EditWindow* edit = w.editor.ActiveWindow();
  QPlainTextEdit plain(&w.window);
  plain.setGeometry(edit->geometry());
  plain.setPlainText(QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(edit), &plain}) {
    QTextCursor c = e->textCursor();
    c.setPosition(At(line, column));
    e->setTextCursor(c);
    // The preparing keys go through the same control as the typing, so both sides reach the typing
    // in a state made by key events and not by cursor calls.
    Press(e, before);
    TypeText(e, typed);
    if (undo) QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
  }
  // The editor may settle its blocks once the key has been handled.
  QCoreApplication::processEvents();
  QCOMPARE(Plain(edit->document()->toRawText()), Plain(plain.document()->toRawText()));
  QCOMPARE(edit->textCursor().position(), plain.textCursor().position());
  QTextDocument* doc = edit->document();
  for (QTextBlock b = plain.document()->begin(); b.isValid(); b = b.next()) {
    // A position means the same in both documents, since each break counts one. findBlock gives
    // the editor's block around that line, which may hold several lines; its direction has to suit
    // every one of them.
    QVERIFY2(doc->findBlock(b.position()).textDirection() == b.textDirection(),
             qPrintable(QStringLiteral("line %1").arg(b.blockNumber())));
  }
  // Where the caret's line is drawn (a right-to-left line from the right).
  QCOMPARE(edit->cursorRect().x(), plain.cursorRect().x());
  SecureText text;
  QVERIFY(w.editor.GetMemo(text));
  // The splitting of blocks must not leak into the note: its text has to equal the control's with
  // each LF turned to CR LF.
  QCOMPARE(ToQ(text.view()), plain.document()->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
}

// A date stamp and text from an input method go in as typed text does.
void EditorLinesTest::directionOfStampsAndComposedText() {
  ViewsWorld w;
  w.WriteFile("n.txt", Lines("\r\n"));
  w.Start();
  const QString hebrew = QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
  // Set before the key is pressed. The stamp then begins with right-to-left letters, which decide
  // the direction of its line.
  Property::Instance().dateFormat1 = hebrew.toStdU16String() + u" %y";
  w.Select(w.Node({"n"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  EditWindow* edit = w.editor.ActiveWindow();
  QTextDocument* doc = edit->document();
  QTextCursor c = edit->textCursor();
  c.setPosition(At(10, 0));
  edit->setTextCursor(c);
  QTest::keyClick(edit, Qt::Key_1, Qt::ControlModifier);
  QVERIFY(doc->findBlock(At(10, 0)).text().startsWith(hebrew));
  QCOMPARE(doc->findBlock(At(10, 0)).textDirection(), Qt::RightToLeft);
  const int line21 = doc->findBlock(At(10, 0)).next().position() + 10 * 12;
  QCOMPARE(doc->findBlock(line21).textDirection(), Qt::LeftToRight);
  c.setPosition(line21);
  edit->setTextCursor(c);
  // An empty preedit text with a commit string is what an input method sends when the composition
  // is finished.
  QInputMethodEvent composed(QString(), {});
  composed.setCommitString(hebrew);
  QApplication::sendEvent(edit, &composed);
  // The block's whole text is this one line, so the lines it was joined with have been split off.
  QCOMPARE(doc->findBlock(line21).text(), hebrew + QStringLiteral("w21 x21 y21"));
  QCOMPARE(doc->findBlock(line21).textDirection(), Qt::RightToLeft);
  QCOMPARE(doc->findBlock(line21 + hebrew.size() + 12).textDirection(), Qt::LeftToRight);
}

// Pasted line ends become the note's own, whichever form they came in.
void EditorLinesTest::pasteIntoJoinedLinesSaves_data() {
  QTest::addColumn<QByteArray>("lineEnd");
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QByteArray>("saved");  // what replaces "x10" in line 10
  QTest::newRow("lf into crlf") << QByteArray("\r\n") << QStringLiteral("p\nq") << QByteArray("p\r\nq");
  QTest::newRow("crlf into crlf") << QByteArray("\r\n") << QStringLiteral("p\r\nq\r\n") << QByteArray("p\r\nq\r\n");
  QTest::newRow("cr into crlf") << QByteArray("\r\n") << QStringLiteral("p\rq") << QByteArray("p\r\nq");
  QTest::newRow("crlf into lf") << QByteArray("\n") << QStringLiteral("p\r\nq") << QByteArray("p\nq");
  QTest::newRow("cr into lf") << QByteArray("\n") << QStringLiteral("p\rq\n") << QByteArray("p\nq\n");
}

void EditorLinesTest::pasteIntoJoinedLinesSaves() {
  QFETCH(QByteArray, lineEnd);
  QFETCH(QString, pasted);
  QFETCH(QByteArray, saved);
  ViewsWorld w;
  const QByteArray bytes = Lines(lineEnd);
  w.WriteFile("n.txt", bytes);
  w.Start();
  // No message box is scripted in this test; with this set, CloseNote(true) is expected to save
  // without a question.
  Property::Instance().disableSaveDlg = 1;
  w.Select(w.Node({"n"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  QVERIFY(!w.editor.IsReadOnly());
  EditWindow* edit = w.editor.ActiveWindow();
  QTextCursor c = edit->textCursor();
  c.setPosition(At(10, 4));
  // Columns 4 to 7 are "x10", so the paste replaces that word and leaves "w10 " and " y10" around
  // it.
  c.setPosition(At(10, 7), QTextCursor::KeepAnchor);
  edit->setTextCursor(c);
  auto* mime = new QMimeData;
  mime->setText(pasted);
  // The clipboard takes ownership of the object, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(mime);
  // This also skips where the clipboard changes the line ends on the way, as the row would then no
  // longer test the form it names.
  if (QGuiApplication::clipboard()->text() != pasted) QSKIP("this platform has no clipboard");
  QVERIFY(w.editor.OnCommand(kCmdPaste));
  QVERIFY(w.host.CloseNote(true));
  QByteArray expected = bytes;
  // The numbers stop at 80, so "x10" occurs once in the note. For the first row the line becomes
  // "w10 p", CR LF, "q y10".
  const qsizetype x10 = expected.indexOf("x10");
  expected.replace(x10, 3, saved);
  QCOMPARE(w.ReadFile("n.txt"), expected);
}

// Copy and cut from inside a block put the lines on the clipboard with LF
// between them.
void EditorLinesTest::copyGivesLineFeeds() {
  ViewsWorld w;
  w.WriteFile("n.txt", Lines("\r\n"));
  w.Start();
  w.Select(w.Node({"n"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  EditWindow* edit = w.editor.ActiveWindow();
  QTextCursor c = edit->textCursor();
  c.setPosition(At(10, 8));
  c.setPosition(At(12, 3), QTextCursor::KeepAnchor);
  edit->setTextCursor(c);
  QVERIFY(w.editor.OnCommand(kCmdCopy));
  const QString want = QStringLiteral("y10\nw11 x11 y11\nw12");
  if (QGuiApplication::clipboard()->text().isEmpty()) QSKIP("this platform has no clipboard");
  QCOMPARE(QGuiApplication::clipboard()->text(), want);
  QVERIFY(w.editor.OnCommand(kCmdCut));
  QCOMPARE(QGuiApplication::clipboard()->text(), want);
  // After the cut the caret stands where the selection began.
  QCOMPARE(edit->textCursor().position(), At(10, 8));
}

// Tool > Wrap Text keeps the caret and the selection where they were.
void EditorLinesTest::wrapSwitchKeepsCaretAndSelection_data() {
  QTest::addColumn<int>("anchor");
  QTest::addColumn<int>("position");
  QTest::newRow("caret far into the note") << At(70, 5) << At(70, 5);
  QTest::newRow("selection over a block end") << At(30, 2) << At(33, 4);
  // The anchor lies after the position. Both have to survive the switch, so that Shift with an
  // arrow key goes on from the same end.
  QTest::newRow("selection backward") << At(12, 4) << At(3, 0);
}

void EditorLinesTest::wrapSwitchKeepsCaretAndSelection() {
  QFETCH(int, anchor);
  QFETCH(int, position);
  ViewsWorld w;
  w.WriteFile("n.txt", Lines("\r\n"));
  w.Start();
  w.Select(w.Node({"n"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  // The world starts with wrapping on, so the first turn switches it off and the second on again;
  // both directions are covered.
  for (const bool wrap : {false, true}) {
    EditWindow* edit = w.editor.ActiveWindow();
    QTextCursor c = edit->textCursor();
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    QVERIFY(w.editor.SetFolding(wrap));
    EditWindow* shown = w.editor.ActiveWindow();
    // Another edit window is shown after each switch. A pointer kept from before is then stale,
    // which is why edit is fetched anew in each turn.
    QVERIFY(shown != edit);
    QCOMPARE(shown->textCursor().anchor(), anchor);
    QCOMPARE(shown->textCursor().position(), position);
    // The caret is in view.
    QTRY_VERIFY(shown->viewport()->rect().contains(shown->cursorRect().center()));
  }
}

// A new font lays every block out again; the scroll range still counts
// each line.
void EditorLinesTest::fontChangeKeepsTheScrollRange() {
  ViewsWorld w;
  w.WriteFile("n.txt", Lines("\r\n"));
  w.Start();
  w.Select(w.Node({"n"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  // With wrapping off each line is one row, so the bar's maximum plus one page equals the number
  // of lines, 82, whatever the height of the font.
  QVERIFY(w.editor.SetFolding(false));
  EditWindow* edit = w.editor.ActiveWindow();
  QScrollBar* bar = edit->verticalScrollBar();
  QCOMPARE(bar->maximum() + bar->pageStep(), 82);
  QFont font = edit->font();
  // A larger font fits fewer rows on a page: pageStep drops and maximum grows, but their sum must
  // stay.
  font.setPointSize(font.pointSize() + 4);
  w.editor.SetFont(font);
  QCOMPARE(bar->maximum() + bar->pageStep(), 82);
  // Lines that come back with Undo count again.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  QCoreApplication::processEvents();
  QCOMPARE(bar->maximum() + bar->pageStep(), 82);
  // So do lines pasted in.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  QCoreApplication::processEvents();
  // The cut leaves an empty note. Each paste brings 81 breaks, so two make 162 breaks and 163
  // lines. Without a clipboard there is nothing to count.
  if (!QGuiApplication::clipboard()->text().isEmpty())
    QCOMPARE(bar->maximum() + bar->pageStep(), 163);
}

// Find in the note selects the match where it is, whichever lines of a
// block it spans.
void EditorLinesTest::findSelectsAcrossJoinedLines_data() {
  QTest::addColumn<QByteArray>("lineEnd");
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<bool>("fromTop");
  QTest::addColumn<bool>("forward");
  QTest::addColumn<int>("caret");
  QTest::addColumn<int>("start");  // -1: not found
  QTest::addColumn<int>("end");
  const QByteArray crlf("\r\n");
  const QByteArray lf("\n");
  QTest::newRow("line start") << crlf << QStringLiteral("^w11") << true << true << 0 << At(11, 0) << At(11, 3);
  // "$" is before an LF: in a CR LF note the CR comes first, and a match
  // ending between CR and LF selects to the end of the line.
  QTest::newRow("line end") << crlf << QStringLiteral("y10\\r?$") << true << true << 0 << At(10, 8) << At(10, 11);
  QTest::newRow("over a line end") << crlf << QStringLiteral("y10\\r?\\nw11") << true << true << 0 << At(10, 8) << At(11, 3);
  QTest::newRow("over a block end") << crlf << QStringLiteral("y31\\r?\\nw32") << true << true << 0 << At(31, 8) << At(32, 3);
  QTest::newRow("lf: over a line end") << lf << QStringLiteral("y10\\nw11") << true << true << 0 << At(10, 8) << At(11, 3);
  QTest::newRow("lf: line end") << lf << QStringLiteral("y40$") << true << true << 0 << At(40, 8) << At(40, 11);
  QTest::newRow("next from the caret") << crlf << QStringLiteral("x[0-9]+") << false << true << At(45, 6) << At(46, 4) << At(46, 7);
  QTest::newRow("backward from the caret") << crlf << QStringLiteral("x[0-9]+") << false << false << At(45, 2) << At(44, 4) << At(44, 7);
  // Each "x" stands at column 4, so "^x" must match nowhere; a search that took its own starting
  // point for a line start would fail here. The match is "w32".
  QTest::newRow("backward over a block end") << crlf << QStringLiteral("^x|w3[12]") << false << false << At(32, 5) << At(32, 0) << At(32, 3);
  // The caret is just behind "y80", and the search must not start over from the top.
  QTest::newRow("next past the end") << crlf << QStringLiteral("y80") << false << true << At(80, 11) << -1 << -1;
}

void EditorLinesTest::findSelectsAcrossJoinedLines() {
  QFETCH(QByteArray, lineEnd);
  QFETCH(QString, pattern);
  QFETCH(bool, fromTop);
  QFETCH(bool, forward);
  QFETCH(int, caret);
  QFETCH(int, start);
  QFETCH(int, end);
  ViewsWorld w;
  w.WriteFile("n.txt", Lines(lineEnd));
  w.Start();
  w.Select(w.Node({"n"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  EditWindow* edit = w.editor.ActiveWindow();
  QTextCursor c = edit->textCursor();
  c.setPosition(caret);
  edit->setTextCursor(c);
  auto engine = std::make_unique<SearchEngine>();
  QVERIFY(engine->Init(false, false, &w.pm));
  std::string error;
  QVERIFY(engine->Prepare(pattern.toStdU16String(), false, error));
  // The manager takes the engine over; the pattern is prepared first, while the test still holds
  // it.
  w.mm.SetSearchEngine(std::move(engine));
  QCOMPARE(w.mm.Search(fromTop, forward, false), start >= 0);
  // A search without a match must leave the caret alone.
  if (start < 0) {
    QCOMPARE(edit->textCursor().position(), caret);
    return;
  }
  // Start and end are compared rather than anchor and position, so the row does not depend on
  // which end the caret is at.
  QCOMPARE(edit->textCursor().selectionStart(), start);
  QCOMPARE(edit->textCursor().selectionEnd(), end);
}

// An encrypted note of many lines opens joined as a plain one does, saves
// byte for byte, and what is copied from it is the secret clipboard's.
void EditorLinesTest::encryptedNoteOfManyLines() {
  ViewsWorld w;
  const QByteArray bytes = Lines("\r\n");
  w.WriteFile("n.txt", bytes);
  w.Start();
  Property::Instance().disableSaveDlg = 1;
  // One password is enough: it is asked for when the note is encrypted, and the manager still
  // holds it when the note is opened. A further prompt would find the queue empty and count as
  // cancelled.
  w.passwords.push_back(u"secret");
  w.Select(w.Node({"n"}));
  w.tree->OnCommand(kCmdEncrypt);
  QCOMPARE(w.Entries(), QStringList{"n.chi"});
  // The file is now n.chi but its label is still "n"; the node is looked up again rather than kept
  // from before the encryption.
  w.Select(w.Node({"n"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  EditWindow* edit = w.editor.ActiveWindow();
  QVERIFY(w.editor.ShowsEncryptedNote());
  QVERIFY(!w.editor.IsReadOnly());
  QVERIFY(edit->document()->blockCount() < 10);
  QTextCursor c = edit->textCursor();
  c.setPosition(At(10, 8));
  c.setPosition(At(11, 3), QTextCursor::KeepAnchor);
  edit->setTextCursor(c);
  QVERIFY(w.editor.OnCommand(kCmdCopy));
  if (!QGuiApplication::clipboard()->text().isEmpty()) {
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("y10\nw11"));
    // True means that the clipboard still held what the secret clipboard had put there, so the
    // copy went through it and not straight to the system.
    QVERIFY(SecretClipboard::Instance().ClearIfOurs());
  }
  QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
  // The added character makes the note modified, so that closing it has something to write.
  w.Type("+");
  QVERIFY(w.host.CloseNote(true));
  // A word of the note in the stored bytes would mean that it was saved as plain text.
  QVERIFY(!w.ReadFile("n.chi").contains("w10"));
  w.Select(w.Node({"n"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  SecureText text;
  QVERIFY(w.editor.GetMemo(text));
  // The comparison is made on bytes, so it covers the CR LF line ends as well as the words.
  QCOMPARE(QString(ToQ(text.view())).toUtf8(), bytes + "+");
}

// Widgets, the clipboard and sent events need a QApplication, which this macro creates.
QTEST_MAIN(EditorLinesTest)
#include "tst_editorlines.moc"
