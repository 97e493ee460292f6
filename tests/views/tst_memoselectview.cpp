// The tree pane driven as a user would: listing and sorted insertion, the
// placeholder rule, the keyboard, the clipboard, delete, rename, encrypt,
// notes that vanished, the tap-and-hold menu and finding nodes by location.
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include <QDirIterator>

#include "ViewsTestSupport.h"
#include "store/MemoNote.h"
#include "store/Repository.h"
#include "store/RepositoryOptions.h"
#include "store/URIOption.h"
#include "ui/MenuBar.h"
#include "ui/MenuBarImages.h"
#include "vfolder/VFManager.h"
#include "views/TreeViewFileItem.h"
#include "views/TreeViewFolderItem.h"

// Every test builds its own ViewsWorld, puts files or folders on its disk, calls Start, and then
// acts on the tree by keys, mouse, commands or direct calls. Results are read from several sides
// at once: node labels and images, the message boxes that were shown, the enabled state of the
// menus, the editor, and the files on disk. Answers to boxes and passwords are queued before the
// action that asks for them. Node pointers last only as long as the listing they came from, so
// tests look nodes up again after a collapse or a re-insertion. Slots ending in _data supply the
// rows that their partner fetches with QFETCH.
class MemoSelectViewTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this after each test and each data row, even a failed one. The chooser is shared
  // by the whole class and the lambdas set below capture local variables by reference, so one left
  // behind would refer to variables of a finished test.
  void cleanup() { MemoSelectView::SetMenuChooserForTesting(nullptr); }
  void listingOrderAndSortedInsertion();
  void emptyFolderKeepsExpandButton();
  void openingAFolderFinishesLeftovers_data();
  void openingAFolderFinishesLeftovers();
  void collapseKeepsASelection();
  void deleteOnTopNodesDoesNothing();
  void lettersJumpToAnItem();
  void shiftArrowsWalkSiblings();
  void cutFolderPasteOnNoteInOtherFolder();
  void moveFolderIntoItsSubfolderFails();
  void copyNoteTwice();
  void cutNoteStaysCutWhenEncrypted();
  void deleteNote_data();
  void deleteNote();
  void renameNote_data();
  void renameNote();
  void renameFolderToExistingName();
  void renamedFolderNodeFollows();
  void encryptFolderThenOpenEncryptedNote();
  void encryptFolderCancelledPassword();
  void vanishedNoteShowsCantOpen();
  void contextMenuRows_data();
  void contextMenuRows();
  void showItemByUriExpandsSelectsOpens();
  void updateNoteItemOnlyReplacesTheNote();
  void twoPaneSelectionPreviews();
  void menuStateFollowsSelection();
  void virtualFoldersListLinks();
  void viewStateFollowsNote_data();
  void viewStateFollowsNote();
  void imagesAtEveryScale_data();
  void imagesAtEveryScale();
};

// Checks the initial listing first, then inserts nodes by hand, because both must end in the same
// order.
void MemoSelectViewTest::listingOrderAndSortedInsertion() {
  ViewsWorld w;
  w.MakeDir("Zeta");
  w.MakeDir("alpha");
  w.WriteFile("abd.txt", "abd\r\n");
  w.WriteFile("ab.txt", "ab\r\n");
  // The explicit length is needed: the bytes after the first are zero, and without it the array
  // would end after one byte.
  w.WriteFile("notes.tdt", QByteArray("\x01\0\0\0\0", 5));
  w.WriteFile("other.bin", "x");
  w.Start();
  TreeNode root = w.tree->GetNoteRoot();
  QVERIFY(root->isExpanded());
  // Folders come first, compared without case, so "alpha" precedes "Zeta" although a capital Z has
  // the lower character code. Notes lose their extension, and notes.tdt and other.bin get no row.
  QCOMPARE(ViewsWorld::Labels(root), (QStringList{"alpha", "Zeta", "ab", "abd"}));
  QCOMPARE(w.tree->NodeImage(root), kImageFolderOpen);
  QCOMPARE(w.tree->topLevelItemCount(), 2);
  QCOMPARE(w.tree->topLevelItem(1)->text(0), ToQ(Msg(68)));

  NoteURI abc;
  QVERIFY(abc.Init(u"nerlo://default/abc.txt"));
  // No abc.txt exists on disk; the insertion works from the location and label alone. "abc"
  // belongs between "ab", which is its prefix, and "abd", since c comes before d.
  TreeNode n = w.tree->InsertNoteItem(root, abc, u"abc", false, false);
  QVERIFY(n);
  QCOMPARE(ViewsWorld::Labels(root), (QStringList{"alpha", "Zeta", "ab", "abc", "abd"}));
  QCOMPARE(w.tree->NodeImage(n), kImagePlainNote);
  // Folders always go before notes, in label order without regard to case.
  w.tree->InsertContainerItem(root, u"Mid", new TreeViewFolderItem, false);
  QCOMPARE(ViewsWorld::Labels(root), (QStringList{"alpha", "Mid", "Zeta", "ab", "abc", "abd"}));
  // At the top level a node always goes last.
  NoteURI top;
  QVERIFY(top.Init(u"nerlo://default/aaa.txt"));
  // With no parent the node joins the two roots. Sorted by label "aaa" would not have to be last,
  // so index 2 shows that no sorting takes place here.
  QVERIFY(w.tree->InsertNoteItem(nullptr, top, u"aaa", false, false));
  QCOMPARE(w.tree->topLevelItem(2)->text(0), QStringLiteral("aaa"));
  // Locations and paths come from the labels.
  std::u16string uri;
  // Locations of containers end in a slash, and the virtual root has "@vfolder" where the notes
  // have "default".
  QVERIFY(w.tree->GetURIString(uri, ViewsWorld::Child(root, "Zeta")));
  QCOMPARE(ToQ(uri), QStringLiteral("nerlo://default/Zeta/"));
  QVERIFY(w.tree->GetURIString(uri, w.tree->GetVirtualRoot()));
  QCOMPARE(ToQ(uri), QStringLiteral("nerlo://@vfolder/"));
  QVERIFY(w.tree->GetURIString(uri, root));
  QCOMPARE(ToQ(uri), QStringLiteral("nerlo://default/"));
}

void MemoSelectViewTest::openingAFolderFinishesLeftovers_data() {
  QTest::addColumn<QStringList>("files");  // name, then its text
  QTest::addColumn<QStringList>("rows");
  QTest::addColumn<QStringList>("filesAfter");
  // Files are given as name and text in turn, rows are the expected labels, and filesAfter is what
  // the folder must hold once it has been opened.
  QTest::newRow("no leftovers") << QStringList{"a.txt", "a"} << QStringList{"a"}
                                << QStringList{"a.txt"};
  // The new text of a save that never took the note's name is offered as a
  // note of its own; a name that only starts with "~" is a note.
  QTest::newRow("an interrupted save")
      << QStringList{"a.txt", "a", "~s4kq", "Rescued\r\ntext", "~ok.txt", "~ok"}
      << QStringList{"a", "Rescued", "~ok"} << QStringList{"Rescued.txt", "a.txt", "~ok.txt"};
}

// Opening a folder first finishes what an interrupted save left in it, so
// the rows show the notes as they are after that.
void MemoSelectViewTest::openingAFolderFinishesLeftovers() {
  QFETCH(QStringList, files);
  QFETCH(QStringList, rows);
  QFETCH(QStringList, filesAfter);
  ViewsWorld w;
  w.MakeDir("f");
  // Steps through the list in pairs, so six strings make three files. The i + 1 in the condition
  // keeps an unpaired last name from reading past the end.
  for (int i = 0; i + 1 < files.size(); i += 2) w.WriteFile("f/" + files[i], files[i + 1].toUtf8());
  w.Start();
  TreeNode folder = ViewsWorld::Child(w.tree->GetNoteRoot(), "f");
  QVERIFY(folder);
  // The leftovers are dealt with by this expansion, so both the labels and the directory are read
  // only after it.
  w.tree->ExpandNode(folder);
  QStringList labels = ViewsWorld::Labels(folder);
  // Both lists are sorted the same way because this test is about which rows appear; their order
  // is checked in listingOrderAndSortedInsertion.
  labels.sort(Qt::CaseInsensitive);
  rows.sort(Qt::CaseInsensitive);
  QCOMPARE(labels, rows);
  // Sorting by name here regards case, which is why "Rescued.txt" stands before "a.txt" in the
  // expected list. The name "~s4kq" must be gone from the folder, while "~ok.txt" stays.
  QCOMPARE(QDir(w.HostFile("f")).entryList(QDir::Files, QDir::Name), filesAfter);
}

// Qt draws an expand button only for a node with children. A folder that has not been listed
// therefore holds one placeholder child, which has an empty label and no item behind it.
void MemoSelectViewTest::emptyFolderKeepsExpandButton() {
  ViewsWorld w;
  w.MakeDir("empty");
  w.MakeDir("full/inner");
  w.Start();
  TreeNode empty = ViewsWorld::Child(w.tree->GetNoteRoot(), "empty");
  QVERIFY(empty);
  QCOMPARE(empty->childCount(), 1);
  QVERIFY(!w.tree->GetItem(empty->child(0)));
  QVERIFY(empty->child(0)->text(0).isEmpty());
  // The listing finds nothing, so the folder stays closed with its closed image, and the
  // placeholder is back so that expanding can be tried again later.
  w.tree->ExpandNode(empty);
  QVERIFY(!empty->isExpanded());
  QCOMPARE(empty->childCount(), 1);
  QVERIFY(!w.tree->GetItem(empty->child(0)));
  QCOMPARE(w.tree->NodeImage(empty), kImageFolder);

  // Collapsing throws the children away and puts the placeholder back.
  TreeNode full = ViewsWorld::Child(w.tree->GetNoteRoot(), "full");
  w.tree->ExpandNode(full);
  QVERIFY(full->isExpanded());
  QCOMPARE(ViewsWorld::Labels(full), QStringList{"inner"});
  QCOMPARE(w.tree->NodeImage(full), kImageFolderOpen);
  full->setExpanded(false);  // as a click on the button does
  QCOMPARE(full->childCount(), 1);
  QVERIFY(!w.tree->GetItem(full->child(0)));
  QCOMPARE(w.tree->NodeImage(full), kImageFolder);
  // A folder added on disk shows at the next expansion.
  w.MakeDir("full/later");
  // The second expansion reads the directory anew instead of reusing earlier children, which is
  // how "later" comes to be listed.
  w.tree->ExpandNode(full);
  QCOMPARE(ViewsWorld::Labels(full), (QStringList{"inner", "later"}));
}

// Collapsing a folder whose listing holds the selection, however deep,
// selects the folder, and the menus follow it.
void MemoSelectViewTest::collapseKeepsASelection() {
  ViewsWorld w;
  w.WriteFile("A/Sub/z.txt", "z\r\n");
  w.WriteFile("A/Sub/y.txt", "y\r\n");
  w.WriteFile("A/a.txt", "a\r\n");
  w.Start();
  // The selection sits two folders below A, so collapsing A removes the selected node together
  // with its parent.
  w.Select(w.Node({"A", "Sub", "z"}));
  TreeNode a = w.Node({"A"});
  w.tree->collapseItem(a);
  QCOMPARE(w.tree->currentItem(), a);
  // One empty label is the placeholder. The nodes for Sub and z no longer exist, so the next
  // selection has to look its path up from the start.
  QCOMPARE(ViewsWorld::Labels(a), QStringList{""});
  w.Select(w.Node({"A", "Sub", "y"}));
  QVERIFY(w.host.enabled[kCmdDelete]);
  // The same rule holds at the root, here with the selection three levels down. Delete must change
  // from enabled to disabled, because it applies to the note but not to the root.
  w.tree->collapseItem(w.tree->GetNoteRoot());
  QCOMPARE(w.tree->currentItem(), w.tree->GetNoteRoot());
  QVERIFY(!w.host.enabled[kCmdDelete]);
}

// Delete on either root must stop before the confirmation: no box appears, both roots stay, and
// the note below is untouched.
void MemoSelectViewTest::deleteOnTopNodesDoesNothing() {
  ViewsWorld w;
  w.WriteFile("keep.txt", "keep\r\n");
  w.Start();
  for (TreeNode node : {w.tree->GetNoteRoot(), w.tree->GetVirtualRoot()}) {
    w.Select(node);
    QTest::keyClick(w.tree, Qt::Key_Delete);
    QVERIFY(w.boxes.boxes.empty());
    QCOMPARE(w.tree->topLevelItemCount(), 2);
  }
  QVERIFY(w.Exists("keep.txt"));
  QCOMPARE(w.host.enabled[kCmdDelete], false);
}

// Typed letters move the selection to the item they begin (the keyboard
// search of a desktop tree); they open nothing and start no rename.
void MemoSelectViewTest::lettersJumpToAnItem() {
  ViewsWorld w;
  w.WriteFile("apple.txt", "apple\r\n");
  w.WriteFile("zebra.txt", "zebra\r\n");
  w.Start();
  TreeNode apple = ViewsWorld::Child(w.tree->GetNoteRoot(), "apple");
  TreeNode zebra = ViewsWorld::Child(w.tree->GetNoteRoot(), "zebra");
  w.Select(apple);
  // Keys typed in quick succession add up to one search string, so the whole word is looked for.
  // The Space that follows must not open the note or start a rename either.
  QTest::keyClicks(w.tree, "zebra");
  QTest::keyClick(w.tree, Qt::Key_Space);
  QCOMPARE(w.tree->currentItem(), zebra);
  QVERIFY(w.host.opened.empty());
  QVERIFY(!w.tree->IsEditingLabel());
}

// Shift with an arrow moves within one level of the tree, unlike a plain arrow, which goes through
// the visible rows.
void MemoSelectViewTest::shiftArrowsWalkSiblings() {
  ViewsWorld w;
  w.MakeDir("A");
  w.WriteFile("A/x.txt", "x\r\n");
  w.WriteFile("b.txt", "b\r\n");
  w.Start();
  TreeNode a = w.Node({"A"});
  TreeNode x = w.Node({"A", "x"});
  TreeNode b = w.Node({"b"});
  w.Select(x);
  QTest::keyClick(w.tree, Qt::Key_Left, Qt::ShiftModifier);
  QCOMPARE(w.tree->currentItem(), a);
  // A is open and x is the row right below it, but Shift+Down passes over x and goes to b, the
  // next sibling of A.
  QTest::keyClick(w.tree, Qt::Key_Down, Qt::ShiftModifier);
  QCOMPARE(w.tree->currentItem(), b);
  QTest::keyClick(w.tree, Qt::Key_Up, Qt::ShiftModifier);
  QCOMPARE(w.tree->currentItem(), a);
  // A is the first child of the root. With no sibling above it the selection stays, rather than
  // moving up to the parent.
  QTest::keyClick(w.tree, Qt::Key_Up, Qt::ShiftModifier);
  QCOMPARE(w.tree->currentItem(), a);
}

void MemoSelectViewTest::cutFolderPasteOnNoteInOtherFolder() {
  ViewsWorld w;
  w.WriteFile("Src/inside.txt", "inside\r\n");
  w.WriteFile("Dest/there.txt", "there\r\n");
  w.Start();
  TreeNode src = w.Node({"Src"});
  w.Select(src);
  QTest::keyClick(w.tree, Qt::Key_X, Qt::ControlModifier);
  // The clipboard refers to the node's own item, so it can be compared with GetItem directly.
  QCOMPARE(w.tree->ClipboardItem(), w.tree->GetItem(src));
  QVERIFY(w.tree->ClipboardIsCut());
  // Either marked image will do, since the mark is what matters here and not whether the folder is
  // open.
  QVERIFY(w.tree->NodeImage(src) == kImageFolderMarked ||
          w.tree->NodeImage(src) == kImageFolderOpenMarked);
  // Paste on a note: the folder goes into that note's folder.
  w.Select(w.Node({"Dest", "there"}));
  QTest::keyClick(w.tree, Qt::Key_V, Qt::ControlModifier);
  // The condition inside the message keeps boxes[0] from being read when the list is empty. When a
  // box did appear, its text becomes the failure message.
  QVERIFY2(w.boxes.boxes.empty(), w.boxes.boxes.empty() ? "" : ToQ(w.boxes.boxes[0].text).toUtf8());
  QVERIFY(!w.Exists("Src"));
  QVERIFY(w.Exists("Dest/Src/inside.txt"));
  QVERIFY(!ViewsWorld::Child(w.tree->GetNoteRoot(), "Src"));
  TreeNode dest = w.Node({"Dest"});
  QCOMPARE(ViewsWorld::Labels(dest), (QStringList{"Src", "there"}));
  // A paste after Cut uses up the clipboard. The source location no longer exists, so a second
  // paste would have nothing to move.
  QVERIFY(!w.tree->ClipboardItem());
  // Listing the moved folder from its new place shows that its node works under the new parent and
  // not just that the label is there.
  QVERIFY(w.Node({"Dest", "Src", "inside"}));
}

// Moving Top into Top/Sub would place a folder inside itself. The paste must end in exactly one
// error box, with the disk and the tree as they were.
void MemoSelectViewTest::moveFolderIntoItsSubfolderFails() {
  ViewsWorld w;
  w.MakeDir("Top/Sub");
  w.Start();
  w.Select(w.Node({"Top"}));
  w.tree->OnCommand(kCmdCut);
  w.Select(w.Node({"Top", "Sub"}));
  w.tree->OnCommand(kCmdPaste);
  QCOMPARE(w.boxes.boxes.size(), std::size_t(1));
  QCOMPARE(ToQ(w.boxes.boxes[0].text), ToQ(Msg(113)));
  QCOMPARE(ToQ(w.boxes.boxes[0].caption), QStringLiteral("ERROR"));
  QVERIFY(w.Exists("Top/Sub"));
  QVERIFY(w.Node({"Top"}));
}

void MemoSelectViewTest::copyNoteTwice() {
  ViewsWorld w;
  w.WriteFile("Work/plan.txt", "plan\r\nbody\r\n");
  w.Start();
  TreeNode plan = w.Node({"Work", "plan"});
  w.Select(plan);
  QTest::keyClick(w.tree, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(w.tree->NodeImage(plan), kImagePlainNoteMarked);
  QVERIFY(!w.tree->ClipboardIsCut());
  w.Select(w.tree->GetNoteRoot());
  QTest::keyClick(w.tree, Qt::Key_V, Qt::ControlModifier);
  // The first paste finds the name free in the root and makes plan.txt. The second finds it taken
  // and makes plan(1).txt, with no question asked.
  QTest::keyClick(w.tree, Qt::Key_V, Qt::ControlModifier);
  QVERIFY(w.boxes.boxes.empty());
  // The file names and the labels below sort differently: "plan(1).txt" precedes "plan.txt"
  // because "(" has a lower code than ".", while the bare label "plan" precedes "plan(1)".
  QCOMPARE(w.Entries(), (QStringList{"Work", "plan(1).txt", "plan.txt"}));
  QCOMPARE(w.ReadFile("plan(1).txt"), QByteArray("plan\r\nbody\r\n"));
  QCOMPARE(ViewsWorld::Labels(w.tree->GetNoteRoot()), (QStringList{"Work", "plan", "plan(1)"}));
  // The source keeps its mark until another Cut or Copy.
  QCOMPARE(w.tree->NodeImage(plan), kImagePlainNoteMarked);
  // This finds the pasted copy, as only direct children of the root are searched and the source is
  // inside Work. Copying it must take the mark off the source, so that one node at a time is
  // marked.
  TreeNode copy = ViewsWorld::Child(w.tree->GetNoteRoot(), "plan");
  w.Select(copy);
  w.tree->OnCommand(kCmdCopy);
  QCOMPARE(w.tree->NodeImage(plan), kImagePlainNote);
  QCOMPARE(w.tree->NodeImage(copy), kImagePlainNoteMarked);
}

// Encrypting the note that was Cut re-inserts its node; the mark and the
// mode go with it, so Paste still moves the note.
void MemoSelectViewTest::cutNoteStaysCutWhenEncrypted() {
  ViewsWorld w;
  w.WriteFile("b.txt", "b\r\n");
  w.MakeDir("D");
  w.Start();
  // Passwords are queued ahead of the command, because a prompt that finds none counts as
  // cancelled.
  w.passwords.push_back(u"pw");
  w.passwords.push_back(u"pw");
  w.Select(w.Node({"b"}));
  QTest::keyClick(w.tree, Qt::Key_X, Qt::ControlModifier);
  QVERIFY(w.tree->OnCommand(kCmdEncrypt));
  // The old node was replaced when the note changed from b.txt to b.chi, so the new one is taken
  // from the selection, which moved to it.
  TreeNode b = w.tree->currentItem();
  QCOMPARE(b->text(0), QStringLiteral("b"));
  // The clipboard must refer to the new item. If it still referred to the replaced one, the paste
  // below could not move b.chi.
  QCOMPARE(w.tree->ClipboardItem(), w.tree->GetItem(b));
  QVERIFY(w.tree->ClipboardIsCut());
  QCOMPARE(w.tree->NodeImage(b), kImageCryptNoteMarked);
  w.Select(w.Node({"D"}));
  QTest::keyClick(w.tree, Qt::Key_V, Qt::ControlModifier);
  QVERIFY(w.boxes.boxes.empty());
  QCOMPARE(w.Entries(), QStringList{"D"});
  QCOMPARE(w.Entries("D"), QStringList{"b.chi"});
  QCOMPARE(ViewsWorld::Labels(w.tree->GetNoteRoot()), QStringList{"D"});
}

void MemoSelectViewTest::deleteNote_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("gone");
  QTest::newRow("ok") << IDOK << true;
  QTest::newRow("cancel") << IDCANCEL << false;
}

// Removing a note also removes the .tdt file named after it; cancelling keeps both files and the
// node.
void MemoSelectViewTest::deleteNote() {
  QFETCH(int, answer);
  QFETCH(bool, gone);
  ViewsWorld w;
  w.WriteFile("old.txt", "old\r\n");
  w.WriteFile("old.txt.tdt", QByteArray("\x01\x02\0\0\0", 5));
  w.Start();
  w.Select(w.Node({"old"}));
  // The answer has to be queued before the key press, since the box is answered while the key is
  // being handled.
  w.boxes.answers.push_back(answer);
  QTest::keyClick(w.tree, Qt::Key_Delete);
  QCOMPARE(w.boxes.boxes.size(), std::size_t(1));
  QCOMPARE(ToQ(w.boxes.boxes[0].text), ToQ(Msg(52)));
  QCOMPARE(ToQ(w.boxes.boxes[0].caption), ToQ(Msg(53)));
  QCOMPARE(w.Exists("old.txt"), !gone);
  QCOMPARE(w.Exists("old.txt.tdt"), !gone);
  QCOMPARE(ViewsWorld::Child(w.tree->GetNoteRoot(), "old") == nullptr, gone);
}

void MemoSelectViewTest::renameNote_data() {
  QTest::addColumn<QString>("newName");
  QTest::addColumn<int>("message");  // 0: none
  QTest::addColumn<QString>("label");
  QTest::addColumn<QStringList>("files");
  QTest::newRow("new name") << "three" << 0 << "three" << QStringList{"three.txt", "two.txt"};
  QTest::newRow("empty") << "" << 57 << "one" << QStringList{"one.txt", "two.txt"};
  QTest::newRow("existing") << "two" << 58 << "one" << QStringList{"one.txt", "two.txt"};
  // The name "one" exists on disk, but as the note itself. Keeping one's own name must not count
  // as a clash, so message 58 stays away.
  QTest::newRow("unchanged") << "one" << 0 << "one" << QStringList{"one.txt", "two.txt"};
}

// Goes through the real in-place editor, so the whole path from the Rename command to the Return
// key is covered.
void MemoSelectViewTest::renameNote() {
  QFETCH(QString, newName);
  QFETCH(int, message);
  QFETCH(QString, label);
  QFETCH(QStringList, files);
  ViewsWorld w;
  w.WriteFile("one.txt", "one\r\n");
  w.WriteFile("two.txt", "two\r\n");
  w.Start();
  TreeNode one = w.Node({"one"});
  w.Select(one);
  QVERIFY(w.tree->OnCommand(kCmdRename));
  QVERIFY(w.tree->IsEditingLabel());
  // An item view places its editor inside the viewport, which is why the search starts there and
  // not at the tree.
  auto* edit = w.tree->viewport()->findChild<QLineEdit*>();
  QVERIFY(edit);
  edit->setText(newName);
  QTest::keyClick(edit, Qt::Key_Return);
  // Closing the editor may need the event loop, so this waits for it instead of testing once.
  QTRY_VERIFY(!w.tree->IsEditingLabel());
  if (message) {
    QCOMPARE(w.boxes.boxes.size(), std::size_t(1));
    QCOMPARE(ToQ(w.boxes.boxes[0].text), ToQ(Msg(message)));
  } else {
    QVERIFY(w.boxes.boxes.empty());
  }
  QCOMPARE(one->text(0), label);
  QCOMPARE(w.Entries(), files);
  auto* item = dynamic_cast<TreeViewFileItem*>(w.tree->GetItem(one));
  QCOMPARE(ToQ(item->GetURI().View()), "nerlo://default/" + label + ".txt");
}

// A folder renamed in place: its node takes the new name and location, its
// notes are listed under it, and the notes inside keep working there.
void MemoSelectViewTest::renamedFolderNodeFollows() {
  ViewsWorld w;
  w.WriteFile("Old/Sub/inner.txt", "inner\r\n");
  w.WriteFile("Old/n.txt", "n\r\n");
  w.Start();
  TreeNode folder = w.Node({"Old"});
  // Lists Old and Sub before the rename, so that there are nodes carrying locations under the old
  // name which must not survive it.
  QVERIFY(w.Node({"Old", "Sub", "inner"}));
  w.Select(folder);
  QVERIFY(w.tree->OnCommand(kCmdRename));
  auto* edit = w.tree->viewport()->findChild<QLineEdit*>();
  QVERIFY(edit);
  edit->setText(QStringLiteral("New"));
  QTest::keyClick(edit, Qt::Key_Return);
  QTRY_VERIFY(!w.tree->IsEditingLabel());
  QVERIFY(w.boxes.boxes.empty());
  QCOMPARE(w.Entries(), QStringList{"New"});
  TreeNode renamed = ViewsWorld::Child(w.tree->GetNoteRoot(), "New");
  QVERIFY(renamed);
  QVERIFY(!ViewsWorld::Child(w.tree->GetNoteRoot(), "Old"));
  std::u16string uri;
  QVERIFY(w.tree->GetURIString(uri, renamed));
  QCOMPARE(ToQ(uri), QStringLiteral("nerlo://default/New/"));
  w.tree->ExpandNode(renamed);
  QCOMPARE(ViewsWorld::Labels(renamed), (QStringList{"Sub", "n"}));
  TreeNode inner = w.Node({"New", "Sub", "inner"});
  QVERIFY(inner);
  auto* item = dynamic_cast<TreeViewFileItem*>(w.tree->GetItem(inner));
  QVERIFY(item);
  // The new name has to reach notes two levels down. A location still containing "Old" would point
  // to a file that no longer exists.
  QCOMPARE(ToQ(item->GetURI().View()), QStringLiteral("nerlo://default/New/Sub/inner.txt"));
  // The folder can be deleted under its new name.
  w.Select(renamed);
  w.boxes.answers.push_back(IDOK);
  QTest::keyClick(w.tree, Qt::Key_Delete);
  QVERIFY2(!w.boxes.Shown(66), "Remove directory failed");
  // One answer is enough to remove the folder with its subfolder and both notes, and nothing is
  // left in the root.
  QCOMPARE(w.Entries(), QStringList{});
}

void MemoSelectViewTest::renameFolderToExistingName() {
  ViewsWorld w;
  w.MakeDir("A");
  w.MakeDir("B");
  w.Start();
  TreeNode a = w.Node({"A"});
  // Calls the end of the edit directly with the typed text. False means the name was refused: an
  // existing name brings message 63, an empty one message 62, and the folder keeps its name on
  // disk.
  QVERIFY(!w.tree->EndLabelEdit(a, u"B"));
  QVERIFY(w.boxes.Shown(63));
  QVERIFY(!w.tree->EndLabelEdit(a, u""));
  QVERIFY(w.boxes.Shown(62));
  QCOMPARE(w.Entries(), (QStringList{"A", "B"}));
  QVERIFY(w.tree->EndLabelEdit(a, u"C"));
  QCOMPARE(w.Entries(), (QStringList{"B", "C"}));
  // The note root cannot be renamed.
  QVERIFY(!w.tree->BeginLabelEdit(w.tree->GetNoteRoot()));
}

void MemoSelectViewTest::encryptFolderThenOpenEncryptedNote() {
  ViewsWorld w;
  w.WriteFile("Secret/a.txt", "a\r\nalpha line\r\n");
  w.WriteFile("Secret/b.txt", "b\r\nbravo\r\n");
  w.Start();
  // A single password serves both notes. A second prompt would find the queue empty and cancel,
  // and b.txt would stay unencrypted.
  w.passwords.push_back(u"pass word");
  w.Select(w.Node({"Secret"}));
  QVERIFY(w.tree->OnCommand(kCmdEncrypt));
  QVERIFY(w.boxes.Shown(69));
  QCOMPARE(w.boxes.boxes.size(), std::size_t(1));
  QCOMPARE(w.Entries("Secret"), (QStringList{"a.chi", "b.chi"}));
  // The text must not be readable in the new file, and the file has to begin with the "BF01"
  // marker.
  QVERIFY(!w.ReadFile("Secret/a.chi").contains("alpha line"));
  QVERIFY(w.ReadFile("Secret/a.chi").startsWith("BF01"));

  // The node lists the encrypted notes with their image; Enter opens one.
  TreeNode a = w.Node({"Secret", "a"});
  QVERIFY(a);
  QCOMPARE(w.tree->NodeImage(a), kImageCryptNote);
  w.Select(a);
  // No further password is queued, so opening this note and decrypting it below depend on the one
  // given earlier being remembered.
  QTest::keyClick(w.tree, Qt::Key_Return);
  QCOMPARE(w.host.pane, kPaneEditor);
  // The editor separates lines with a plain newline, although the file uses a carriage return and
  // a newline; the decrypted file below must have the file's form again.
  QCOMPARE(w.editor.ActiveWindow()->toPlainText(), QStringLiteral("a\nalpha line\n"));
  const char16_t* location = w.editor.GetLocation();
  QVERIFY(location);
  QCOMPARE(ToQ(location), QStringLiteral("nerlo://default/Secret/a.chi"));

  // Decrypting the single note brings the plain file back and keeps it selected.
  w.host.pane = kPaneTree;
  w.mm.Clear();
  w.Select(a);
  QVERIFY(w.tree->OnCommand(kCmdDecrypt));
  // Decrypting concerns the selected note alone, so b.chi stays encrypted beside it.
  QCOMPARE(w.Entries("Secret"), (QStringList{"a.txt", "b.chi"}));
  TreeNode plain = w.tree->currentItem();
  QCOMPARE(plain->text(0), QStringLiteral("a"));
  QCOMPARE(w.tree->NodeImage(plain), kImagePlainNote);
  QCOMPARE(w.ReadFile("Secret/a.txt"), QByteArray("a\r\nalpha line\r\n"));
}

void MemoSelectViewTest::encryptFolderCancelledPassword() {
  ViewsWorld w;
  w.WriteFile("F/a.txt", "a\r\n");
  w.Start();
  w.Select(w.Node({"F"}));
  w.tree->OnCommand(kCmdEncrypt);  // no password given: the prompt cancels
  // Cancelling is reported with message 42 and not as a failed encryption, and the note keeps its
  // plain file.
  QVERIFY(w.boxes.Shown(42));
  QVERIFY(!w.boxes.ShownPrefix(u"Encryption failed"));
  QCOMPARE(w.Entries("F"), QStringList{"a.txt"});
}

void MemoSelectViewTest::vanishedNoteShowsCantOpen() {
  ViewsWorld w;
  w.WriteFile("gone.txt", "gone\r\n");
  w.WriteFile("here.txt", "here\r\n");
  w.Start();
  TreeNode gone = w.Node({"gone"});
  // The file goes away after the tree has listed it, so its node is still there and can be opened.
  QVERIFY(QFile::remove(w.HostFile("gone.txt")));
  w.Select(gone);
  QTest::keyClick(w.tree, Qt::Key_Return);
  QCOMPARE(w.editor.ActiveWindow()->toPlainText(), ToQ(Msg(32)));
  // The editor now shows a message in place of a note, and being read-only keeps that message from
  // being edited as if it were the note's text.
  QVERIFY(w.editor.IsReadOnly());
  // The tree still works: another note opens.
  w.host.pane = kPaneTree;
  w.Select(w.Node({"here"}));
  QTest::keyClick(w.tree, Qt::Key_Return);
  QCOMPARE(w.editor.ActiveWindow()->toPlainText(), QStringLiteral("here\n"));
  QVERIFY(!w.editor.IsReadOnly());
}

void MemoSelectViewTest::contextMenuRows_data() {
  QTest::addColumn<QString>("note");
  QTest::addColumn<bool>("assoc");
  QTest::addColumn<QString>("app1");
  // The expected commands for opening outside the program, in menu order. For an encrypted note
  // the list is empty even with both settings on, and a folder gets "Open by Explorer" without
  // either.
  QTest::addColumn<QList<int>>("extras");
  QTest::newRow("encrypted") << "s.chi" << true << "/bin/true" << QList<int>{};
  QTest::newRow("plain, nothing set") << "p.txt" << false << "" << QList<int>{};
  QTest::newRow("plain, assoc") << "p.txt" << true << "" << QList<int>{kCmdOpenByExplorer};
  QTest::newRow("plain, app1") << "p.txt" << false << "/bin/true" << QList<int>{kCmdExtApp1};
  QTest::newRow("folder") << "" << false << "" << QList<int>{kCmdOpenByExplorer};
}

void MemoSelectViewTest::contextMenuRows() {
  QFETCH(QString, note);
  QFETCH(bool, assoc);
  QFETCH(QString, app1);
  QFETCH(QList<int>, extras);
  ViewsWorld w;
  w.MakeDir("Dir");
  if (!note.isEmpty()) w.WriteFile(note, "x");
  w.Start();
  // The settings are changed after Start, so the menu has to take them into account when it opens.
  Property::Instance().useSoftwareAssoc = assoc;
  Property::Instance().extApp1 = FromQ(app1);
  // Cuts the four characters of the extension to get the label, so "s.chi" becomes "s".
  TreeNode node = note.isEmpty() ? w.Node({"Dir"}) : w.Node({note.left(note.size() - 4)});
  QVERIFY(node);
  QList<int> seen;
  QList<int> enabled;
  // Stands in for the user: it is handed the finished menu, notes its rows and returns null, which
  // means nothing was chosen and no command runs.
  MemoSelectView::SetMenuChooserForTesting([&](QMenu* menu) -> QAction* {
    for (QAction* a : menu->actions()) {
      const int id = CommandOf(a);
      if (id == kCmdOpenByExplorer || id == kCmdExtApp1 || id == kCmdExtApp2) seen << id;
      // An id of zero marks a row without a command, such as a separator, and is left out.
      if (a->isEnabled() && id) enabled << id;
    }
    return nullptr;
  });
  w.tree->ShowContextMenu(w.tree->visualItemRect(node).center());
  QCOMPARE(seen, extras);
  // What is offered can be used.
  for (int id : extras) QVERIFY(enabled.contains(id));
  if (note.endsWith(".chi")) {
    QVERIFY(enabled.contains(kCmdDecrypt));
    QVERIFY(!enabled.contains(kCmdEncrypt));
  }
  QVERIFY(!enabled.contains(kCmdJumpToOriginal));
}

void MemoSelectViewTest::showItemByUriExpandsSelectsOpens() {
  ViewsWorld w;
  w.WriteFile("Deep/Er/note.txt", "note\r\ntext\r\n");
  w.Start();
  // Deep is still closed, so the node for the note does not exist yet. ShowItemByURI has to list
  // Deep and then Er before it can find it.
  QVERIFY(!w.Node({"Deep"})->isExpanded());
  NoteURI uri;
  QVERIFY(uri.Init(u"nerlo://default/Deep/Er/note.txt"));
  TreeNode node = w.tree->ShowItemByURI(uri, true, true);
  QVERIFY(node);
  QCOMPARE(node->text(0), QStringLiteral("note"));
  QCOMPARE(w.tree->currentItem(), node);
  QVERIFY(node->parent()->isExpanded());
  QVERIFY(node->parent()->parent()->isExpanded());
  QCOMPARE(w.host.pane, kPaneEditor);
  QCOMPARE(w.editor.ActiveWindow()->toPlainText(), QStringLiteral("note\ntext\n"));
  QCOMPARE(w.tree->FindItemByURI(u"nerlo://default/Deep/Er/note.txt"), node);
  // A location outside the listed roots gives null, even though its folder name matches one in the
  // tree.
  QCOMPARE(w.tree->FindItemByURI(u"nerlo://other/Deep/"), nullptr);
}

void MemoSelectViewTest::updateNoteItemOnlyReplacesTheNote() {
  ViewsWorld w;
  w.WriteFile("Box/n.txt", "n\r\n");
  w.Start();
  TreeNode box = w.Node({"Box"});
  w.tree->CollapseNode(box);
  NoteURI renamed;
  QVERIFY(renamed.Init(u"nerlo://default/Box/m.txt"));
  // The note's node is not in the tree (its folder is collapsed): the search
  // stops at the folder, which must stay as it is.
  QVERIFY(w.tree->UpdateNoteItem(u"nerlo://default/Box/n.txt", renamed, u"m"));
  QCOMPARE(ViewsWorld::Child(w.tree->GetNoteRoot(), "Box"), box);
  QCOMPARE(ViewsWorld::Labels(w.tree->GetNoteRoot()), QStringList{"Box"});
}

void MemoSelectViewTest::twoPaneSelectionPreviews() {
  ViewsWorld w(true);
  w.WriteFile("a.txt", "a text\r\n");
  w.WriteFile("b.txt", "b text\r\n");
  w.Start();
  w.tree->setFocus();
  QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, {},
                    w.tree->visualItemRect(w.Node({"a"})).center());
  QCOMPARE(w.editor.ActiveWindow()->toPlainText(), QStringLiteral("a text\n"));
  // In the two-pane layout selecting a note fills the editor but leaves the tree as the active
  // pane, so the arrow keys go on moving through the notes.
  QCOMPARE(w.host.pane, kPaneTree);
  QVERIFY(w.mm.TreeSearchRestart());
  // Unsaved changes are not saved by moving on, and no question is asked.
  w.editor.ActiveWindow()->insertPlainText("more ");
  QTest::keyClick(w.tree, Qt::Key_Down);
  QCOMPARE(w.editor.ActiveWindow()->toPlainText(), QStringLiteral("b text\n"));
  QVERIFY(w.boxes.boxes.empty());
  QCOMPARE(w.ReadFile("a.txt"), QByteArray("a text\r\n"));
}

// The menus are compared after each change of selection, among an encrypted note, both roots and
// no node at all.
void MemoSelectViewTest::menuStateFollowsSelection() {
  ViewsWorld w;
  // The content is not valid encrypted data, and it need not be: the menu state follows from the
  // kind of note and does not require opening it.
  w.WriteFile("n.chi", "x");
  w.Start();
  w.Select(w.Node({"n"}));
  QCOMPARE(w.host.enabled[kCmdEncrypt], false);
  QCOMPARE(w.host.enabled[kCmdDecrypt], true);
  QCOMPARE(w.host.enabled[kCmdDelete], true);
  QCOMPARE(w.host.enabled[kCmdQuickFilter], false);
  w.Select(w.tree->GetNoteRoot());
  QCOMPARE(w.host.enabled[kCmdDelete], false);
  QCOMPARE(w.host.enabled[kCmdQuickFilter], true);
  // Paste is offered on the root although nothing has been cut or copied; it depends on the
  // selected node here.
  QCOMPARE(w.host.enabled[kCmdPaste], true);
  w.Select(w.tree->GetVirtualRoot());
  QCOMPARE(w.host.enabled[kCmdNewMemo], true);
  QCOMPARE(w.host.enabled[kCmdPaste], false);
  w.tree->setCurrentItem(nullptr);
  // Called directly with no current node, a case the update has to cope with; commands that act on
  // a node are then disabled.
  w.tree->UpdateMenus();
  QCOMPARE(w.host.enabled[kCmdCut], false);
}

void MemoSelectViewTest::virtualFoldersListLinks() {
  ViewsWorld w;
  w.WriteFile("Work/a.txt", "a\r\napple pie\r\n");
  w.WriteFile("Work/b.txt", "b\r\nbanana\r\n");
  w.WriteFile("c.txt", "c\r\napple\r\n");
  VFManager vfm;
  QVERIFY(vfm.Init(&w.pm));
  // Keeps the definitions in the test's temporary directory, so that they don't mix with those of
  // another run.
  vfm.SetFilePathForTesting(FromHostPath(w.tmp.filePath("vfolder.xml").toStdString()));
  w.Start(&vfm);
  TreeNode vroot = w.tree->GetVirtualRoot();
  QVERIFY(!vroot->isExpanded());
  QCOMPARE(w.tree->NodeImage(vroot), kImageVFolder);

  // The search text matches a.txt ("apple pie") and c.txt ("apple") but not b.txt, which gives the
  // two links expected below.
  VFDefinition* apples = vfm.CreateFromSearch(u"", u"apple", false, false, false, false);
  QVERIFY(apples);
  QVERIFY(w.tree->AddVirtualFolder(*apples));
  QVERIFY(vroot->isExpanded());
  QCOMPARE(w.tree->NodeImage(vroot), kImageVFolderOpen);
  QCOMPARE(ViewsWorld::Labels(vroot), QStringList{ToQ(*apples->name)});
  TreeNode folder = vroot->child(0);
  // A virtual folder and their root are no folders on disk: "Open by
  // Explorer" is there but disabled.
  for (TreeNode container : {vroot, folder}) {
    // Starts as true so that the check also fails if the chooser is never called.
    bool explorerEnabled = true;
    MemoSelectView::SetMenuChooserForTesting([&](QMenu* menu) -> QAction* {
      QAction* explorer = FindMenuCommand(menu, kCmdOpenByExplorer);
      explorerEnabled = explorer && explorer->isEnabled();
      return explorer;
    });
    w.tree->ShowContextMenu(w.tree->visualItemRect(container).center());
    MemoSelectView::SetMenuChooserForTesting(nullptr);
    QVERIFY(!explorerEnabled);
  }
  std::u16string uri;
  QVERIFY(w.tree->GetURIString(uri, folder));
  QCOMPARE(ToQ(uri), "nerlo://@vfolder/" + ToQ(*apples->name) + "/");

  w.tree->ExpandNode(folder);
  QStringList labels = ViewsWorld::Labels(folder);
  // The order of the search results is not part of this test, so they are sorted before comparing.
  labels.sort();
  QCOMPARE(labels, (QStringList{"a", "c"}));
  TreeNode link = ViewsWorld::Child(folder, "a");
  QCOMPARE(w.tree->NodeImage(link), kImagePlainNote);

  // A link offers New memo and "Jump to original" only.
  w.Select(link);
  QCOMPARE(w.host.enabled[kCmdDelete], false);
  QCOMPARE(w.host.enabled[kCmdRename], false);
  QCOMPARE(w.host.enabled[kCmdCopy], false);
  QTest::keyClick(w.tree, Qt::Key_Delete);
  QVERIFY(w.boxes.boxes.empty());
  QVERIFY(w.Exists("Work/a.txt"));
  // Chooses the jump only if it is enabled. Otherwise nothing runs, the selection stays on the
  // link, and the parent check below fails because a link's parent is the virtual folder.
  MemoSelectView::SetMenuChooserForTesting([](QMenu* menu) -> QAction* {
    QAction* jump = FindMenuCommand(menu, kCmdJumpToOriginal);
    return jump && jump->isEnabled() ? jump : nullptr;
  });
  w.tree->ShowContextMenu(w.tree->visualItemRect(link).center());
  TreeNode original = w.tree->currentItem();
  QVERIFY(original);
  QCOMPARE(original->text(0), QStringLiteral("a"));
  QCOMPARE(original->parent(), w.Node({"Work"}));

  // A virtual folder without results shows the collapsed image again.
  VFDefinition* none = vfm.CreateFromSearch(u"", u"zzz", false, false, false, false);
  QVERIFY(none);
  QVERIFY(w.tree->AddVirtualFolder(*none));
  QCOMPARE(vroot->childCount(), 2);
  TreeNode empty = ViewsWorld::Child(vroot, ToQ(*none->name));
  w.tree->ExpandNode(empty);
  QVERIFY(!empty->isExpanded());
  QCOMPARE(empty->childCount(), 1);
  QCOMPARE(w.tree->NodeImage(empty), kImageVFolder);
  // Collapsing the root forgets the folders; they are listed again.
  w.tree->CollapseVirtualFolderRoot();
  // The single child left is the placeholder. The definitions live in the manager, so the next
  // expansion brings both folders back, including the one without results.
  QCOMPARE(vroot->childCount(), 1);
  w.tree->ExpandNode(vroot);
  QCOMPARE(vroot->childCount(), 2);
}

QTEST_MAIN(MemoSelectViewTest)
// With "KeepCaret" on, the caret position stays with the note's text
// whatever gives the note a new file: the view-state file ends beside the
// new file (and nowhere else), or is gone with a deleted note.
void MemoSelectViewTest::viewStateFollowsNote_data() {
  QTest::addColumn<QString>("operation");
  QTest::addColumn<QStringList>("viewStates");
  // Paths are relative to the notes' root, and each list names every view-state file expected
  // anywhere below it.
  QTest::newRow("rename") << "rename" << QStringList{"F/renamed.txt.tdt"};
  QTest::newRow("save with rename") << "save" << QStringList{"F/new headline.txt.tdt"};
  QTest::newRow("move to another folder") << "move" << QStringList{"D/n.txt.tdt"};
  QTest::newRow("folder move") << "folder move" << QStringList{"D/F/n.txt.tdt"};
  QTest::newRow("encrypt") << "encrypt" << QStringList{"F/n.chi.tdt"};
  QTest::newRow("encrypt, then decrypt") << "decrypt" << QStringList{"F/n.txt.tdt"};
  QTest::newRow("delete") << "delete" << QStringList{};
}

void MemoSelectViewTest::viewStateFollowsNote() {
  QFETCH(QString, operation);
  QFETCH(QStringList, viewStates);
  const QByteArray state("\x01\x07\0\0\0", 5);
  ViewsWorld w;
  Property::Instance().keepCaret = 1;
  RepositoryOptions options;
  options.keepCaret = true;
  // The setting is held in two places, Property and the repository's own options, so the
  // repository is initialised again with it switched on.
  QVERIFY(Repository::Instance().Init(w.root, options, &w.pm));
  w.WriteFile("F/n.txt", "n\r\nsome text\r\n");
  w.WriteFile("F/n.txt.tdt", state);
  w.MakeDir("D");
  w.Start();
  NoteURI note;
  QVERIFY(note.Init(u"nerlo://default/F/n.txt"));
  w.passwords.push_back(u"pw");
  w.passwords.push_back(u"pw");
  // Cuts whatever is selected, so the caller must select the note or folder first.
  auto pasteIntoD = [&w] {
    QTest::keyClick(w.tree, Qt::Key_X, Qt::ControlModifier);
    w.Select(w.Node({"D"}));
    QTest::keyClick(w.tree, Qt::Key_V, Qt::ControlModifier);
  };
  if (operation == "rename") {
    URIOption option;
    // Rename and save go straight to the repository without the tree, so it must carry the
    // view-state file along by itself.
    QVERIFY(Repository::Instance().Rename(note, u"renamed", option));
  } else if (operation == "save") {
    NoteURI saved;
    std::u16string headline;
    // The first line of the new text differs from the note's name, so saving turns n.txt into "new
    // headline.txt".
    QVERIFY(Repository::Instance().Update(note, u"new headline\r\nsome text\r\n", saved, headline));
  } else if (operation == "move") {
    w.Select(w.Node({"F", "n"}));
    pasteIntoD();
  } else if (operation == "folder move") {
    w.Select(w.Node({"F"}));
    pasteIntoD();
  } else if (operation == "encrypt" || operation == "decrypt") {
    w.Select(w.Node({"F", "n"}));
    QVERIFY(w.tree->OnCommand(kCmdEncrypt));
    if (operation == "decrypt") {
      // Encrypting replaced the node, so the note has to be looked up again before it can be
      // decrypted.
      w.Select(w.Node({"F", "n"}));
      QVERIFY(w.tree->OnCommand(kCmdDecrypt));
    }
  } else if (operation == "delete") {
    w.Select(w.Node({"F", "n"}));
    w.boxes.answers.push_back(IDOK);
    QTest::keyClick(w.tree, Qt::Key_Delete);
  }
  QStringList found;
  // Searches all folders and not just the expected one. A view-state file left at the old place
  // would add an entry to the list and fail the comparison.
  QDirIterator it(w.hostRoot, {QStringLiteral("*.tdt")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) found << QDir(w.hostRoot).relativeFilePath(it.next());
  found.sort();
  QCOMPARE(found, viewStates);
  // The file must arrive with its five bytes unchanged; a new file with default values would not
  // do.
  for (const QString& rel : found) QCOMPARE(w.ReadFile(rel), state);
}

void MemoSelectViewTest::imagesAtEveryScale_data() {
  QTest::addColumn<double>("ratio");
  QTest::newRow("1x") << 1.0;
  QTest::newRow("2x") << 2.0;
  QTest::newRow("3x") << 3.0;
}

// The tree's images are drawn at the pixel size of the screen, not an
// enlarged small picture: at 2x and 3x they hold as much detail as a render
// made for that size.
void MemoSelectViewTest::imagesAtEveryScale() {
  QFETCH(double, ratio);
  ViewsWorld w;
  w.WriteFile("note.txt", "note\r\n");
  w.Start();
  const QSize size = w.tree->iconSize();
  // The side in device pixels: an icon size of 16, for example, gives 48 at a ratio of 3.
  const int device = qRound(size.width() * ratio);
  for (int i = kImageFolder; i <= 10; ++i) {  // 10: a link to a note
    const QPixmap pixmap = w.tree->ImageIcon(i).pixmap(size, ratio);
    QCOMPARE(pixmap.size(), QSize(device, device));
    // Both images are brought to one pixel format, because images that look alike can differ in
    // how they store their pixels.
    QImage drawn = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(1.0);
    // The file name uses two digits with a leading zero, so image 3 comes from 03.svg. It is drawn
    // directly at the device size, and any enlarging of a smaller picture would show as different
    // pixels.
    const QImage wanted =
        RenderDrawnImage(QStringLiteral(":/icons/tree/%1.svg").arg(i, 2, 10, QChar(u'0')), device)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY2(!wanted.isNull() && drawn == wanted, qPrintable(QString::number(i)));
  }
  // The nodes carry those images.
  TreeNode note = w.Node({"note"});
  QVERIFY(note);
  // Checks the icon on a real node as well, since ImageIcon could be right while the nodes were
  // given something else.
  QCOMPARE(note->icon(0).pixmap(size, ratio).size(), QSize(device, device));
}

#include "tst_memoselectview.moc"
