// The quick filter over the tree's current folder: the sheet, the unsaved
// virtual folder it makes and names, the tree showing its notes live (with
// encrypted notes only when asked), opening an entry and jumping to the
// original, the failure message, and both commands reaching their dialogs
// from the running frame.
#include <QAction>
#include <QLabel>
#include <QMenu>

#include <QPushButton>
#include <condition_variable>
#include <mutex>

#include "VFDialogTestSupport.h"
#include "shell/AppEventHook.h"
#include "shell/MainFrame.h"
#include "support/RunawayPatterns.h"
#include "ui/MenuBar.h"
#include "ui/ModalMessageBox.h"
#include "ui/WorkProgressDialog.h"
#include "vfolder/dialogs/QuickFilterSheet.h"
#include "vfolder/dialogs/VFolderCommands.h"
#include "vfolder/dialogs/VFolderListDialog.h"
#include "views/ViewsTestSupport.h"

namespace {

// The notes every test searches.
void WriteNotes(ViewsWorld& w) {
  // Under Work, plain and Sub/deep contain "meeting" and other does not. away matches too but lies
  // outside Work, so it would give away a search that ignored its folder.
  w.WriteFile(QStringLiteral("Work/plain.txt"), "meeting at ten\r\n");
  w.WriteFile(QStringLiteral("Work/other.txt"), "nothing here\r\n");
  w.WriteFile(QStringLiteral("Work/Sub/deep.txt"), "meeting below\r\n");
  w.WriteFile(QStringLiteral("Other/away.txt"), "meeting elsewhere\r\n");
  // The fourth match exists only encrypted, under "pw". A test that includes encrypted notes has
  // to supply that password, through w_->passwords or a prompt of its own.
  CryptManager crypt;
  QVERIFY(crypt.Init("pw", 2));
  // 14 is the length of "secret meeting" in characters, without the terminating zero; it must
  // follow any change of the text.
  QVERIFY(crypt.EncryptAndStore("secret meeting", 14, w.root + u"\\Work\\secret.chi"));
}

// Answers the quick filter sheet with a pattern and the encrypted box.
void AnswerSheet(const QString& pattern, bool includeEncrypted, QString* target = nullptr) {
  // This only arms the answer: the lambda runs once the sheet is up, so AnswerSheet must be called
  // before the command that opens it. The arguments are captured by value because this function
  // has returned by then; target is copied as a pointer, so the string behind it must outlive the
  // sheet.
  WhenModal([=](QDialog* sheet) {
    QWidget* page = SheetPage(sheet);
    QCOMPARE(sheet->windowTitle(), QStringLiteral("Quick filter"));
    if (target) *target = DialogItemAs<QLabel>(page, QuickFilterPage::kFolderId)->text();
    DialogItemAs<QComboBox>(page, QuickFilterPage::kPatternId)->setEditText(pattern);
    DialogItemAs<QAbstractButton>(page, QuickFilterPage::kIncludeEncryptedId)
        ->setChecked(includeEncrypted);
    ClickOk(sheet);
  });
}

// Sorting makes the comparison independent of the order in which the hits are listed, so expected
// lists are written alphabetically.
QStringList SortedLabels(TreeNode node) {
  QStringList labels = ViewsWorld::Labels(node);
  labels.sort();
  return labels;
}

}  // namespace

// QTestLib calls init() and cleanup() around every test function and every data row, so each run
// starts with fresh notes, an empty manager and a counter at zero. That is why the first filter
// made in a test can be looked up as "Grep result001".
class QuickFilterTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void searchesTheCurrentFolder_data();
  void searchesTheCurrentFolder();
  void entriesOpenAndJumpToTheOriginal();
  void badPatternMakesNothing();
  void typedPatternKeepsItsCase();
  void targetShowsTheFolderAsItIsNamed();
  void namesCountOnlyWhatWasMade();
  void virtualFolderCommandCollapsesTheRoot();
  void commandsReachTheDialogsFromTheFrame();
  void runawayPatternFailsTheRunWithItsMessage_data();
  void runawayPatternFailsTheRunWithItsMessage();
  void longRunShowsProgressAndCancelReachesIntoTheNote();

 private:
  // The tree inside w_ is initialised with manager_'s raw pointer, so the world has to go before
  // the manager. Member destruction would run the other way round, which is why cleanup() resets
  // both by hand.
  std::unique_ptr<ViewsWorld> w_;
  std::unique_ptr<VFManager> manager_;
};

void QuickFilterTest::init() {
  w_ = std::make_unique<ViewsWorld>();
  WriteNotes(*w_);
  manager_ = std::make_unique<VFManager>();
  QVERIFY(manager_->Init(&w_->pm));
  // The path is redirected before the tree gets the manager, so definitions belong to this test's
  // temporary folder. No file is created here; searchesTheCurrentFolder relies on it not existing.
  manager_->SetFilePathForTesting(
      FromHostPath(w_->tmp.filePath(QStringLiteral("vfolder.xml")).toStdString()));
  QVERIFY(w_->tree->Init(manager_.get()));
  w_->tree->Show(true);
  w_->window.show();
}

void QuickFilterTest::cleanup() {
  // The chooser is static and would outlive the test that set it. Clearing it here also covers a
  // test that left early through a failed check.
  MemoSelectView::SetMenuChooserForTesting(nullptr);
  w_.reset();
  manager_.reset();
}

void QuickFilterTest::searchesTheCurrentFolder_data() {
  QTest::addColumn<QStringList>("selected");
  QTest::addColumn<bool>("includeEncrypted");
  QTest::addColumn<QStringList>("listed");
  const QStringList withSecret{"deep", "plain", "secret"};
  const QStringList withoutSecret{"deep", "plain"};
  QTest::newRow("folder, encrypted included") << QStringList{"Work"} << true << withSecret;
  QTest::newRow("folder, encrypted left out") << QStringList{"Work"} << false << withoutSecret;
  // With a note selected, the folder holding it is searched: other has no match itself, yet the
  // result is the same three notes as for Work.
  QTest::newRow("note inside the folder") << QStringList{"Work", "other"} << true << withSecret;
}

void QuickFilterTest::searchesTheCurrentFolder() {
  QFETCH(QStringList, selected);
  QFETCH(bool, includeEncrypted);
  QFETCH(QStringList, listed);
  // The password is on offer in every row, so the check of w_->prompts at the end shows whether it
  // was asked for, not whether it was available.
  w_->passwords = {u"pw"};
  TreeNode node = w_->Node(selected);
  QVERIFY(node);
  w_->Select(node);
  QString target;
  AnswerSheet(QStringLiteral("meeting"), includeEncrypted, &target);
  // The command returns only after the sheet has been answered, so target is filled by the next
  // line.
  QVERIFY(QuickFilterCommand(nullptr, w_->tree, manager_.get()));
  QCOMPARE(target, QStringLiteral("folder:/Work/"));
  QVERIFY(w_->boxes.boxes.empty());

  // Shown at once under the virtual folders, unsaved and never written.
  TreeNode vroot = w_->tree->GetVirtualRoot();
  QCOMPARE(ViewsWorld::Labels(vroot), QStringList{QStringLiteral("Grep result001")});
  QCOMPARE(manager_->Definitions().size(), std::size_t(1));
  QVERIFY(!manager_->Definitions()[0].saved);
  QVERIFY(!QFile::exists(w_->tmp.filePath(QStringLiteral("vfolder.xml"))));
  TreeNode folder = ViewsWorld::Child(vroot, QStringLiteral("Grep result001"));
  // Expanding the folder is what runs the search; the command has only made the definition.
  // Without this step there would be no hits to compare and no password prompt to count.
  w_->tree->ExpandNode(folder);
  QCOMPARE(SortedLabels(folder), listed);
  // Encrypted notes are read only when they are included.
  QCOMPARE(w_->prompts > 0, includeEncrypted);
}

void QuickFilterTest::entriesOpenAndJumpToTheOriginal() {
  w_->Select(w_->Node({"Work"}));
  AnswerSheet(QStringLiteral("meeting"), false);
  QVERIFY(QuickFilterCommand(nullptr, w_->tree, manager_.get()));
  TreeNode folder = ViewsWorld::Child(w_->tree->GetVirtualRoot(), QStringLiteral("Grep result001"));
  w_->tree->ExpandNode(folder);
  TreeNode entry = ViewsWorld::Child(folder, QStringLiteral("plain"));
  QVERIFY(entry);

  w_->Select(entry);
  w_->tree->OpenSelected();
  QCOMPARE(w_->host.opened.size(), std::size_t(1));
  // The address opened is that of the original note in Work, not one built from the virtual folder
  // the entry was selected in.
  QCOMPARE(QString::fromStdU16String(w_->host.opened[0]),
           QStringLiteral("nerlo://default/Work/plain.txt"));

  // The hook picks an action in place of a user, so the context menu does not wait for a click.
  // The action is found by its command id, not by its text or position.
  MemoSelectView::SetMenuChooserForTesting([](QMenu* menu) -> QAction* {
    for (QAction* action : menu->actions())
      if (CommandOf(action) == kCmdJumpToOriginal) return action;
    return nullptr;
  });
  // The menu is asked for at a point, so the centre of the entry's row is passed to make it the
  // menu of this entry.
  w_->tree->ShowContextMenu(w_->tree->visualItemRect(entry).center());
  TreeNode current = w_->tree->currentItem();
  // The entry and the original carry the same label, so the text alone proves nothing. The jump is
  // shown by the current item being another one whose parents are Work and then the note root.
  QVERIFY(current && current != entry);
  QCOMPARE(current->text(0), QStringLiteral("plain"));
  QCOMPARE(current->parent()->text(0), QStringLiteral("Work"));
  QCOMPARE(current->parent()->parent(), w_->tree->GetNoteRoot());
}

// The unclosed group in "meet(ing" is refused by the command itself, before any definition exists.
// The counter therefore stays at 0 and no "Grep result" number is used up.
void QuickFilterTest::badPatternMakesNothing() {
  w_->Select(w_->Node({"Work"}));
  AnswerSheet(QStringLiteral("meet(ing"), false);
  QVERIFY(!QuickFilterCommand(nullptr, w_->tree, manager_.get()));
  QVERIFY(w_->boxes.Shown(83));
  QCOMPARE(w_->boxes.boxes.back().caption, std::u16string(u"Nerlo"));
  QCOMPARE(w_->boxes.boxes.back().type, MB_OK | MB_ICONERROR);
  QVERIFY(manager_->Definitions().empty());
  QCOMPARE(manager_->Counter(), 0u);
  // The root is expanded first so that its children are filled in; otherwise the missing entry
  // could just mean a root that was never listed.
  w_->tree->ExpandNode(w_->tree->GetVirtualRoot());
  QVERIFY(!ViewsWorld::Child(w_->tree->GetVirtualRoot(), QStringLiteral("Grep result001")));
}

// A pattern typed in another case than a history entry stays as typed when
// Enter confirms it; "Case sensitive" would mean nothing otherwise.
void QuickFilterTest::typedPatternKeepsItsCase() {
  // The newest entry comes first, so the sheet opens showing "older". "meeting" is the entry that
  // differs from the typed text only in case and could be put in its place by completion.
  QVERIFY(SaveStringList(u"SearchHistory", {u"older", u"meeting"}));
  QuickFilterRequest request;
  QString shownFirst;
  WhenModal([&](QDialog* sheet) {
    auto* combo = DialogItemAs<QComboBox>(SheetPage(sheet), QuickFilterPage::kPatternId);
    shownFirst = combo->currentText();
    combo->lineEdit()->clear();
    // Real key events are needed here: setEditText, as AnswerSheet uses it, would bypass the
    // completion and the Return handling under test.
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("MEETING"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  });
  // The sheet returns 1 when confirmed and 2 when cancelled, as targetShowsTheFolderAsItIsNamed
  // shows for the second case.
  QCOMPARE(RunQuickFilterSheet(request, nullptr), 1);
  QCOMPARE(shownFirst, QStringLiteral("older"));
  QVERIFY(request.pattern);
  QCOMPARE(*request.pattern, std::u16string(u"MEETING"));
  std::vector<std::u16string> history;
  QVERIFY(LoadStringList(u"SearchHistory", &history));
  QCOMPARE(history.front(), std::u16string(u"MEETING"));
}

// A folder name that looks like markup is shown as it is, not rendered.
void QuickFilterTest::targetShowsTheFolderAsItIsNamed() {
  QuickFilterRequest request;
  request.folder = u"<b>x\\";
  QString shown;
  // AutoText is the default of a QLabel and would render the markup. Starting from it, the final
  // check passes only if the label was really read and set to plain text.
  Qt::TextFormat format = Qt::AutoText;
  WhenModal([&](QDialog* sheet) {
    auto* target = DialogItemAs<QLabel>(SheetPage(sheet), QuickFilterPage::kFolderId);
    shown = target->text();
    format = target->textFormat();
    ClickCancel(sheet);
  });
  QCOMPARE(RunQuickFilterSheet(request, nullptr), 2);
  QCOMPARE(shown, QStringLiteral("folder:/<b>x/"));
  QCOMPARE(format, Qt::PlainText);
}

// Three runs give two names: the first makes 001, the cancelled second takes no number, and the
// third makes 002 rather than 003.
void QuickFilterTest::namesCountOnlyWhatWasMade() {
  w_->Select(w_->Node({"Other"}));
  AnswerSheet(QStringLiteral("meeting"), false);
  QVERIFY(QuickFilterCommand(nullptr, w_->tree, manager_.get()));
  WhenModal([](QDialog* sheet) { ClickCancel(sheet); });
  QVERIFY(!QuickFilterCommand(nullptr, w_->tree, manager_.get()));
  AnswerSheet(QStringLiteral("else"), false);
  QVERIFY(QuickFilterCommand(nullptr, w_->tree, manager_.get()));
  TreeNode vroot = w_->tree->GetVirtualRoot();
  QCOMPARE(ViewsWorld::Labels(vroot),
           (QStringList{QStringLiteral("Grep result001"), QStringLiteral("Grep result002")}));
  TreeNode second = ViewsWorld::Child(vroot, QStringLiteral("Grep result002"));
  w_->tree->ExpandNode(second);
  // Of the test notes only away ("meeting elsewhere") contains "else", so the second folder shows
  // its own pattern's result and not a repeat of the first.
  QCOMPARE(ViewsWorld::Labels(second), QStringList{QStringLiteral("away")});
}

void QuickFilterTest::virtualFolderCommandCollapsesTheRoot() {
  w_->Select(w_->Node({"Work"}));
  AnswerSheet(QStringLiteral("meeting"), false);
  QVERIFY(QuickFilterCommand(nullptr, w_->tree, manager_.get()));
  TreeNode vroot = w_->tree->GetVirtualRoot();
  QVERIFY(vroot->isExpanded());
  QStringList rows;
  QList<int> images;
  WhenModal([&](QDialog* d) {
    auto* list = DialogItemAs<QTreeWidget>(d, VFolderListDialog::kListId);
    rows = Column(list, 0);
    // 6 is the image of an unsaved definition, which a quick filter makes; saved ones have 8 in
    // the tests of this dialog.
    images << list->topLevelItem(0)->data(0, VFolderListDialog::kImageRole).toInt();
    ClickCancel(d);
  });
  // The dialog is cancelled and changes no definition, yet the root must be closed afterwards.
  VirtualFolderCommand(nullptr, w_->tree, manager_.get());
  QCOMPARE(rows, QStringList{QStringLiteral("Grep result001")});
  QCOMPARE(images, QList<int>{6});
  // Opened again, it lists the definitions afresh.
  QVERIFY(!vroot->isExpanded());
  w_->tree->ExpandNode(vroot);
  QCOMPARE(ViewsWorld::Labels(vroot), QStringList{QStringLiteral("Grep result001")});
}

void QuickFilterTest::commandsReachTheDialogsFromTheFrame() {
  // The frame makes its own world: settings, repository and VFManager.
  Property& p = Property::Instance();
  // Property is one object for the whole process, so it is put back to its defaults before
  // loading. The values are then saved as well as set, so the frame finds this test's root whether
  // it uses the object or reads the settings again.
  p = Property();
  bool firstRun = false;
  QVERIFY(p.Load(&firstRun));
  p.topDir = w_->root;
  p.useTwoPane = 0;
  QVERIFY(p.Save());
  SetModalFlag(false);
  MainFrame frame;
  AppEventHook hook(&frame);
  frame.resize(480, 640);
  QVERIFY(frame.Create());
  // The frame owns a manager separate from manager_, so it gets a definition file of its own in
  // the temporary folder.
  frame.GetVFManager()->SetFilePathForTesting(
      FromHostPath(w_->tmp.filePath(QStringLiteral("frame-vfolder.xml")).toStdString()));
  frame.show();
  frame.activateWindow();
  // The shortcut below goes to the window, which must be active for the key to reach the tree
  // pane.
  QVERIFY(QTest::qWaitForWindowActive(&frame));
  frame.ActivatePane(kPaneTree);
  MemoSelectView* tree = frame.GetSelectView();
  VFManager* manager = frame.GetVFManager();
  tree->setCurrentItem(tree->GetNoteRoot());

  // Ctrl+G in the tree.
  AnswerSheet(QStringLiteral("meeting"), false);
  // The key is sent to the window handle, not to the tree widget, so it takes the same way through
  // shortcut handling as a real keystroke.
  QTest::keyClick(frame.windowHandle(), Qt::Key_G, Qt::ControlModifier);
  // The command may run from the event loop after keyClick returns, so the test waits for the
  // counter to go from 0 to 1 before it looks at the tree.
  QTRY_VERIFY(manager->Counter() == 1);
  QCOMPARE(ViewsWorld::Labels(tree->GetVirtualRoot()),
           QStringList{QStringLiteral("Grep result001")});

  QStringList rows;
  WhenModal([&](QDialog* d) {
    rows = Column(DialogItemAs<QTreeWidget>(d, VFolderListDialog::kListId), 0);
    ClickCancel(d);
  });
  QVERIFY(frame.OnCommand(kCmdVirtualFolder));
  QCOMPARE(rows, QStringList{QStringLiteral("Grep result001")});
}

void QuickFilterTest::runawayPatternFailsTheRunWithItsMessage_data() {
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<QByteArray>("note");
  // Each case pairs a pattern with the note that makes it run away, so the two are handed on
  // together as one row.
  for (const RunawayPattern& c : RunawayPatterns()) {
    QTest::newRow(c.name) << QString::fromStdU16String(c.pattern)
                          << QByteArray::fromStdString(c.note);
  }
}

// A note the pattern cannot be searched in fails the run with "Pattern too
// complex", not with an empty folder that would say "nothing matches".
void QuickFilterTest::runawayPatternFailsTheRunWithItsMessage() {
  QFETCH(QString, pattern);
  QFETCH(QByteArray, note);
  w_->WriteFile(QStringLiteral("Work/runaway.txt"), note);
  w_->Select(w_->Node({"Work"}));
  AnswerSheet(pattern, false);
  // The command succeeds here, unlike in badPatternMakesNothing: the pattern is well formed and
  // fails only when the folder is expanded and the note is searched.
  QVERIFY(QuickFilterCommand(nullptr, w_->tree, manager_.get()));
  TreeNode folder = ViewsWorld::Child(w_->tree->GetVirtualRoot(), QStringLiteral("Grep result001"));
  QVERIFY(folder);
  w_->tree->ExpandNode(folder);
  QVERIFY(w_->boxes.Shown(288));
  QCOMPARE(w_->boxes.boxes.back().type, MB_OK | MB_ICONERROR);
  // Nothing listed: the folder closes again with its placeholder.
  QVERIFY(!folder->isExpanded());
}

// A run held longer than a moment (here: at the password of the encrypted
// note) shows dialog 122 instead of freezing the window; Cancel says "Wait a
// moment..." and, once the note is read, stops the run inside it: the
// folder stays empty and no failure is told.
void QuickFilterTest::longRunShowsProgressAndCancelReachesIntoTheNote() {
  // The prompt runs on the search's worker thread while the dialog is driven on this one. Both
  // flags are therefore touched only under the mutex, and as the prompt captures them by
  // reference, they must outlive the run.
  std::mutex mutex;
  std::condition_variable changed;
  bool reached = false;
  bool released = false;
  w_->pm.SetPrompt([&](bool, SecureText& password) {
    std::unique_lock<std::mutex> lock(mutex);
    reached = true;
    changed.notify_all();
    // Waiting gives up the mutex, so isReached() can still take it on the other thread. The
    // predicate covers a wakeup without cause and a release that came before the wait.
    changed.wait(lock, [&] { return released; });
    // The right password is given even after Cancel, so the run ends because it was stopped and
    // not because the note could not be read.
    password.assign(u"pw", 2);
    return IDOK;
  });
  auto isReached = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return reached;
  };
  w_->Select(w_->Node({"Work"}));
  // Encrypted notes must be included, or the prompt that holds the run would never be reached.
  AnswerSheet(QStringLiteral("meeting"), true);
  QVERIFY(QuickFilterCommand(nullptr, w_->tree, manager_.get()));
  TreeNode folder = ViewsWorld::Child(w_->tree->GetVirtualRoot(), QStringLiteral("Grep result001"));
  QVERIFY(folder);

  QString before, after;
  bool cancelDisabled = false;
  // This is armed only after the command has returned, as the sheet of the quick filter is a modal
  // dialog too and would have taken the handler.
  WhenModal([&](QDialog* d) {
    QCOMPARE(d->objectName(), QStringLiteral("Dialog122"));
    // The wait keeps the event loop going until the worker stands at the prompt, so the click on
    // Cancel falls inside the reading of the note.
    QTRY_VERIFY(isReached());
    before = DialogItemAs<QLabel>(d, WorkProgressDialog::kTextId)->text();
    QTest::mouseClick(DialogItemAs<QPushButton>(d, IDCANCEL), Qt::LeftButton);
    after = DialogItemAs<QLabel>(d, WorkProgressDialog::kTextId)->text();
    cancelDisabled = !DialogItemAs<QPushButton>(d, IDCANCEL)->isEnabled();
    // The worker is let go only after the text and the button have been read, so "Wait a
    // moment..." is seen while the run is still held.
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    changed.notify_all();
  });
  w_->tree->ExpandNode(folder);
  {
    // Should the dialog never have come, the worker must not stay held.
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    changed.notify_all();
  }
  QCOMPARE(before, QStringLiteral("Searching..."));
  QCOMPARE(after, QString::fromStdU16String(std::u16string(Msg(79))));
  QVERIFY(cancelDisabled);
  // plain and deep match as well, so the closed folder shows that a cancelled run lists nothing,
  // not even a part of its hits.
  QVERIFY(!folder->isExpanded());
  QVERIFY(w_->boxes.boxes.empty());
}

QTEST_MAIN(QuickFilterTest)
#include "tst_quickfilter.moc"
