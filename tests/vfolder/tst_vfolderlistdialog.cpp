// The "Virtual folder settings" dialog as a user drives it: the rows of the
// file's and the run's definitions, the Save box's moves between the saved
// and the unsaved group, reordering, New, Del, renaming, the filter sheet on
// a copy, and what OK and Cancel leave in "vfolder.xml" and the VFManager.
#include <QCheckBox>

#include "VFDialogTestSupport.h"
#include "vfolder/dialogs/FilterPage.h"
#include "vfolder/dialogs/VFolderListDialog.h"
#include "views/MemoSelectView.h"

namespace {

using Dialog = VFolderListDialog;

// The XML nests the source inside its filter, while the chains below read from the source on: grep
// around the Work source becomes src(Work) > grep(...) > end. Alpha's name contains characters
// that need escaping, and Beta's checkencrypt attribute uses single quotes and a capital T, so the
// reader must accept both.
const QString kTwoSaved = QStringLiteral(
    "<vfolder name=\"Alpha &amp; &quot;co&quot; &lt;x&gt;\">\n<grep pattern=\"meeting\">\n"
    "<src folder=\"Work\"/>\n</grep>\n</vfolder>\n"
    "<vfolder name=\"Beta\">\n<limit number=\"3\">\n<src folder=\"\" checkencrypt='True'/>\n"
    "</limit>\n</vfolder>\n");
const std::string kAlpha = "Alpha & \"co\" <x>";
// "enc" appears although the grep element says nothing about encryption: a missing attribute reads
// as included for grep, but not for src. The quick filter's grep has no "enc" because init()
// passes false for it.
const std::string kAlphaChain = "src(Work) > grep(meeting,enc) > end";
const std::string kBetaChain = "src(,enc) > limit(3) > end";
const std::string kQuickChain = "src(Work) > grep(plan) > end";

QTreeWidget* List(QDialog* d) { return DialogItemAs<QTreeWidget>(d, Dialog::kListId); }
QAbstractButton* Button(QDialog* d, int id) { return DialogItemAs<QAbstractButton>(d, id); }

// The image number tells the groups apart: 8 is a saved definition, 6 an unsaved one.
QList<int> Images(QTreeWidget* list) {
  QList<int> out;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    out << list->topLevelItem(i)->data(0, Dialog::kImageRole).toInt();
  return out;
}

QStringList Names(const std::vector<DeliveredDefinition>& list) {
  QStringList out;
  for (const DeliveredDefinition& d : list) out << QString::fromStdString(d.name);
  return out;
}

QStringList MemoryNames(const VFManager& manager) {
  QStringList out;
  for (const VFDefinition& d : manager.Definitions())
    out << (d.name ? QString::fromStdU16String(*d.name) : QStringLiteral("<none>"));
  return out;
}

// Making a row current also selects it; buttonsWithoutSelectionDoNothing depends on being able to
// take the selection away again afterwards.
void Focus(QDialog* d, int row) { List(d)->setCurrentItem(List(d)->topLevelItem(row)); }

}  // namespace

// Every test starts from the same three rows: 0 is Alpha and 1 is Beta, both from the file, and 2
// is "Grep result001", which exists only in the manager. Row numbers in the tests and their data
// refer to this order, so a change to init() shifts them all.
class VFolderListDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void opensSavedThenUnsavedRows();
  void saveBoxMovesRows_data();
  void saveBoxMovesRows();
  void upAndDownCrossTheGroups_data();
  void upAndDownCrossTheGroups();
  void buttonsWithoutSelectionDoNothing_data();
  void buttonsWithoutSelectionDoNothing();
  void newDefinition_data();
  void newDefinition();
  void deleteAsks_data();
  void deleteAsks();
  void rename_data();
  void rename();
  void longNamesShownWhole();
  void filterSheetWorksOnACopy_data();
  void filterSheetWorksOnACopy();
  void okWritesWhatTheReaderGivesBack();
  void cancelChangesNothing();
  void failedSaveKeepsTheOldFile();
  void fileReadOnlyInPartIsKeptAsBak();

 private:
  // Runs the dialog; `drive` gets it once it is up. A dialog still open
  // afterwards is cancelled and stayedOpen_ set.
  int Run(const std::function<void(QDialog*)>& drive);

  // The dialog is given raw pointers to the tree and to the manager inside w_, so it must be the
  // first to go. Both cleanup() and the order of these members see to that.
  std::unique_ptr<VFDialogWorld> w_;
  std::unique_ptr<MemoSelectView> tree_;
  std::unique_ptr<Dialog> dialog_;
  bool stayedOpen_ = false;
};

void VFolderListDialogTest::init() {
  w_ = std::make_unique<VFDialogWorld>();
  w_->WriteDefinitionFile(kTwoSaved);
  // This uses up number 001, which is why a definition made later with New is called "Grep
  // result002".
  QVERIFY(w_->manager.CreateFromSearch(u"Work", u"plan", false, false, false, false));
  tree_ = std::make_unique<MemoSelectView>();
  dialog_ = std::make_unique<Dialog>(tree_.get(), &w_->manager);
  stayedOpen_ = false;
}

void VFolderListDialogTest::cleanup() {
  dialog_.reset();
  tree_.reset();
  w_.reset();
}

// A failed check inside `drive` leaves only that lambda, so the dialog would stay open and the
// modal run would never return. Cancelling it here lets the test end, and the failure is still
// recorded.
int VFolderListDialogTest::Run(const std::function<void(QDialog*)>& drive) {
  WhenModal([this, drive](QDialog* d) {
    drive(d);
    // After OK or Cancel in `drive` the dialog is hidden already, so it is not closed a second
    // time.
    if (d->isVisible()) {
      stayedOpen_ = true;
      ClickCancel(d);
    }
  });
  // The call blocks until the dialog is closed, so whatever `drive` captured by reference is still
  // alive while it runs. The result is the dialog's own, IDOK or IDCANCEL.
  return dialog_->Run(nullptr);
}

void VFolderListDialogTest::opensSavedThenUnsavedRows() {
  Run([this](QDialog* d) {
    QTreeWidget* list = List(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("Virtual folder settings"));
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Virtual folder name"));
    QCOMPARE(Column(list, 0), (QStringList{QString::fromStdString(kAlpha), QStringLiteral("Beta"),
                                           QStringLiteral("Grep result001")}));
    QCOMPARE(Images(list), (QList<int>{8, 8, 6}));
    for (int i = 0; i < 3; ++i) QVERIFY(!list->topLevelItem(i)->icon(0).isNull());
    QCOMPARE(dialog_->SavedCount(), 2);
    QCOMPARE(DescribeChain(dialog_->RowDefinition(0)->head.get()), kAlphaChain);
    QCOMPARE(DescribeChain(dialog_->RowDefinition(1)->head.get()), kBetaChain);
    QCOMPARE(DescribeChain(dialog_->RowDefinition(2)->head.get()), kQuickChain);
    // The rows are copies: the VFManager's own record is another chain.
    QVERIFY(dialog_->RowDefinition(2)->head.get() != w_->manager.Definitions()[0].head.get());
    for (int id : {Dialog::kSaveId, Dialog::kUpId, Dialog::kDnId})
      QVERIFY(!Button(d, id)->isEnabled());
    // The state of the buttons follows the current row: the first row is saved, so the box is
    // checked, and it can only go down.
    Focus(d, 0);
    QVERIFY(Button(d, Dialog::kSaveId)->isEnabled());
    QVERIFY(Button(d, Dialog::kSaveId)->isChecked());
    QVERIFY(!Button(d, Dialog::kUpId)->isEnabled());
    QVERIFY(Button(d, Dialog::kDnId)->isEnabled());
    // The last row is the opposite case: unsaved, so the box is clear, and it can only go up.
    Focus(d, 2);
    QVERIFY(!Button(d, Dialog::kSaveId)->isChecked());
    QVERIFY(Button(d, Dialog::kUpId)->isEnabled());
    QVERIFY(!Button(d, Dialog::kDnId)->isEnabled());
    ClickCancel(d);
  });
  QVERIFY(!stayedOpen_);
}

void VFolderListDialogTest::saveBoxMovesRows_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<QList<int>>("images");
  QTest::addColumn<int>("savedCount");
  QTest::addColumn<int>("movedTo");
  QTest::addColumn<QStringList>("inFile");
  QTest::addColumn<QStringList>("inMemory");
  const QString a = QString::fromStdString(kAlpha);
  const QString b = QStringLiteral("Beta");
  const QString g = QStringLiteral("Grep result001");
  // Row 2 already stands right behind the saved group, so checking it moves nothing: the count
  // goes from 2 to 3, and the definition goes from memory to the file.
  QTest::newRow("checking the unsaved row") << 2 << QStringList{a, b, g} << QList<int>{8, 8, 8} << 3
                                            << 2 << QStringList{a, b, g} << QStringList{};
  // The first row leaves the group and lands just behind what remains of it: Alpha goes from 0 to
  // 1, Beta moves up to 0 and the count drops from 2 to 1. In memory Alpha then comes before the
  // quick filter, as in the list.
  QTest::newRow("unchecking the first row") << 0 << QStringList{b, a, g} << QList<int>{8, 6, 6} << 1
                                            << 1 << QStringList{b} << QStringList{a, g};
  // Row 1 is the last of the saved group, so it stays in place and only the boundary passes over
  // it, from 2 to 1.
  QTest::newRow("unchecking the last saved row") << 1 << QStringList{a, b, g} << QList<int>{8, 6, 6}
                                                 << 1 << 1 << QStringList{a} << QStringList{b, g};
}

void VFolderListDialogTest::saveBoxMovesRows() {
  QFETCH(int, row);
  QFETCH(QStringList, names);
  QFETCH(QList<int>, images);
  QFETCH(int, savedCount);
  QFETCH(int, movedTo);
  QFETCH(QStringList, inFile);
  QFETCH(QStringList, inMemory);
  const int result = Run([&](QDialog* d) {
    Focus(d, row);
    Click(d, Dialog::kSaveId);
    QTreeWidget* list = List(d);
    QCOMPARE(Column(list, 0), names);
    QCOMPARE(Images(list), images);
    QCOMPARE(dialog_->SavedCount(), savedCount);
    // The current row has to follow the definition that moved; otherwise the next button would act
    // on the row that took its old place.
    QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), movedTo);
    QVERIFY(list->currentItem()->isSelected());
    // The flag in the definition is compared with the image, as the image could change while the
    // flag that decides between file and memory does not.
    QCOMPARE(dialog_->RowDefinition(movedTo)->saved, images[movedTo] == 8);
    ClickOk(d);
  });
  QCOMPARE(result, IDOK);
  // OK splits the rows by their saved flag: saved ones go to the file and unsaved ones to the
  // manager, each keeping the order of the list.
  QCOMPARE(Names(w_->FileDefinitions()), inFile);
  QCOMPARE(MemoryNames(w_->manager), inMemory);
}

void VFolderListDialogTest::upAndDownCrossTheGroups_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<int>("button");
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<QStringList>("inFile");
  QTest::addColumn<QStringList>("inMemory");
  const QString a = QString::fromStdString(kAlpha);
  const QString b = QStringLiteral("Beta");
  const QString g = QStringLiteral("Grep result001");
  // The unsaved row ends up between two saved ones, as a, g, b. The file still gets a and b and
  // the manager g, because the flag of each row decides and not its position.
  QTest::newRow("unsaved row up") << 2 << Dialog::kUpId << QStringList{a, g, b} << QStringList{a, b}
                                  << QStringList{g};
  QTest::newRow("saved row down") << 0 << Dialog::kDnId << QStringList{b, a, g} << QStringList{b, a}
                                  << QStringList{g};
  // This row reaches a handler that has nowhere to move to, so the order must be the same as at
  // the start.
  QTest::newRow("first row up stays")
      << 0 << Dialog::kUpId << QStringList{a, b, g} << QStringList{a, b} << QStringList{g};
}

void VFolderListDialogTest::upAndDownCrossTheGroups() {
  QFETCH(int, row);
  QFETCH(int, button);
  QFETCH(QStringList, names);
  QFETCH(QStringList, inFile);
  QFETCH(QStringList, inMemory);
  Run([&](QDialog* d) {
    Focus(d, row);
    // Up on the first row is disabled; the handler itself must not move it
    // either, so it is called even then.
    Button(d, button)->setEnabled(true);
    Click(d, button);
    QCOMPARE(Column(List(d), 0), names);
    // The saved count is only a position for the Save box.
    QCOMPARE(dialog_->SavedCount(), 2);
    ClickOk(d);
  });
  // Moving a row never changes its group; the new order shows up only within the file or within
  // memory.
  QCOMPARE(Names(w_->FileDefinitions()), inFile);
  QCOMPARE(MemoryNames(w_->manager), inMemory);
}

void VFolderListDialogTest::buttonsWithoutSelectionDoNothing_data() {
  QTest::addColumn<int>("button");
  QTest::newRow("Save") << Dialog::kSaveId;
  QTest::newRow("Up") << Dialog::kUpId;
  QTest::newRow("Dn") << Dialog::kDnId;
}

void VFolderListDialogTest::buttonsWithoutSelectionDoNothing() {
  QFETCH(int, button);
  Run([&](QDialog* d) {
    QTreeWidget* list = List(d);
    const QStringList before = Column(list, 0);
    // The middle row had the focus (so every button is enabled), then the
    // selection went.
    Focus(d, 1);
    // Clearing the selection leaves the current row and the enabled buttons as they are, so the
    // click gets through to a handler that has to notice for itself that nothing is selected.
    list->clearSelection();
    QVERIFY(list->selectedItems().isEmpty());
    Click(d, button);
    QCOMPARE(Column(list, 0), before);
    QCOMPARE(Images(list), (QList<int>{8, 8, 6}));
    QCOMPARE(dialog_->SavedCount(), 2);
    QVERIFY(dialog_->RowDefinition(1)->saved);
    // The dialog is confirmed rather than cancelled, so a change that the list did not show would
    // still turn up in the file.
    ClickOk(d);
  });
  QCOMPARE(Names(w_->FileDefinitions()),
           (QStringList{QString::fromStdString(kAlpha), QStringLiteral("Beta")}));
}

void VFolderListDialogTest::newDefinition_data() {
  QTest::addColumn<bool>("accept");
  QTest::newRow("sheet confirmed") << true;
  QTest::newRow("sheet cancelled") << false;
}

void VFolderListDialogTest::newDefinition() {
  QFETCH(bool, accept);
  const std::uint32_t counter = w_->manager.Counter();
  Run([&](QDialog* d) {
    // The handler for the sheet is armed from within the dialog's own handler, because the click
    // on New does not return until the sheet has been closed.
    WhenModal([&](QDialog* sheet) {
      QCOMPARE(sheet->windowTitle(), QStringLiteral("Filter settings"));
      // The sheet opens on the filter page, with no stage for a new folder.
      QWidget* page = SheetPage(sheet);
      QCOMPARE(page->objectName(), QStringLiteral("page139"));
      QCOMPARE(DialogItemAs<QTreeWidget>(page, FilterPage::kListId)->topLevelItemCount(), 0);
      accept ? ClickOk(sheet) : ClickCancel(sheet);
    });
    Click(d, Dialog::kNewId);
    QTreeWidget* list = List(d);
    if (!accept) {
      QCOMPARE(list->topLevelItemCount(), 3);
      // A cancelled sheet uses up no number, so the next definition still gets the name this one
      // would have had.
      QCOMPARE(w_->manager.Counter(), counter);
      ClickOk(d);
      return;
    }
    QCOMPARE(list->topLevelItemCount(), 4);
    QCOMPARE(list->topLevelItem(3)->text(0), QStringLiteral("Grep result002"));
    // The new row is saved from the start although it comes after the unsaved quick filter, so
    // saved rows need not stand together in the list.
    QCOMPARE(Images(list).last(), 8);
    QCOMPARE(list->currentItem(), list->topLevelItem(3));
    QVERIFY(dialog_->RowDefinition(3)->saved);
    // With no stage added, the chain is just a source with an empty folder name.
    QCOMPARE(DescribeChain(dialog_->RowDefinition(3)->head.get()), std::string("src() > end"));
    // New does not move the boundary of the saved group.
    QCOMPARE(dialog_->SavedCount(), 2);
    ClickOk(d);
  });
  const std::vector<DeliveredDefinition> file = w_->FileDefinitions();
  if (accept) {
    QCOMPARE(file.size(), std::size_t(3));
    // It is the fourth row of the list but the third definition in the file, as the unsaved row
    // before it is left out.
    QCOMPARE(file[2], (DeliveredDefinition{"Grep result002", true, "src() > end"}));
  } else {
    QCOMPARE(file.size(), std::size_t(2));
  }
}

void VFolderListDialogTest::deleteAsks_data() {
  QTest::addColumn<bool>("useKey");
  QTest::addColumn<int>("answer");
  QTest::addColumn<QStringList>("names");
  const QString a = QString::fromStdString(kAlpha);
  QTest::newRow("Del, Yes") << false << IDYES << QStringList{a, QStringLiteral("Grep result001")};
  QTest::newRow("Delete key, Yes")
      << true << IDYES << QStringList{a, QStringLiteral("Grep result001")};
  QTest::newRow("Del, No") << false << IDNO
                           << QStringList{a, QStringLiteral("Beta"),
                                          QStringLiteral("Grep result001")};
}

void VFolderListDialogTest::deleteAsks() {
  QFETCH(bool, useKey);
  QFETCH(int, answer);
  QFETCH(QStringList, names);
  // The answer is queued before the dialog opens, since the question comes up while the Del click
  // is still being handled.
  w_->answers = {answer};
  Run([&](QDialog* d) {
    Focus(d, 1);
    if (useKey)
      QTest::keyClick(List(d), Qt::Key_Delete);
    else
      Click(d, Dialog::kDelId);
    // There must be exactly one question, whether the button or the Delete key asked for the
    // deletion.
    QCOMPARE(w_->boxes.size(), std::size_t(1));
    QCOMPARE(w_->boxes[0].text, std::u16string(u"Delete selected virtual folder?"));
    QCOMPARE(w_->boxes[0].caption, std::u16string(u"Delete virtual folder"));
    QCOMPARE(w_->boxes[0].type, MB_YESNO | MB_ICONQUESTION);
    QCOMPARE(Column(List(d), 0), names);
    QCOMPARE(dialog_->SavedCount(), 2);
    ClickOk(d);
  });
  QStringList expected = names;
  // The quick filter is among the rows but never reaches the file, so it is taken out before
  // comparing. With the answer No, Alpha and Beta both remain.
  expected.removeAll(QStringLiteral("Grep result001"));
  QCOMPARE(Names(w_->FileDefinitions()), expected);
}

void VFolderListDialogTest::rename_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("commit");
  QTest::addColumn<QString>("name");
  // An empty name is a valid result: the row keeps a name that is present but empty, and the file
  // gives it back that way.
  QTest::newRow("empty name is kept") << QString() << true << QString();
  // These characters have to be escaped when the file is written and restored when it is read, so
  // the name must come back exactly as typed.
  QTest::newRow("characters to escape")
      << QStringLiteral("Q&A <\"x\">") << true << QStringLiteral("Q&A <\"x\">");
  QTest::newRow("cancelled edit") << QStringLiteral("zzz") << false
                                  << QString::fromStdString(kAlpha);
}

void VFolderListDialogTest::rename() {
  QFETCH(QString, typed);
  QFETCH(bool, commit);
  QFETCH(QString, name);
  Run([&](QDialog* d) {
    // The label editor takes keys only in the active window.
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d));
    Focus(d, 0);
    Click(d, Dialog::kRenId);
    QTreeWidget* list = List(d);
    // The view creates the line edit as a child of its viewport when editing starts, so finding
    // one also shows that Ren opened the editor.
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(typed);
    QTest::keyClick(editor, commit ? Qt::Key_Return : Qt::Key_Escape);
    // The editor commits from a queued call.
    QTRY_VERIFY(!list->viewport()->findChild<QLineEdit*>());
    QCOMPARE(list->topLevelItem(0)->text(0), name);
    // The name is checked in the definition as well as in the list, as the file is written from
    // the definitions and not from the labels.
    QCOMPARE(QString::fromStdU16String(*dialog_->RowDefinition(0)->name), name);
    ClickOk(d);
  });
  const std::vector<DeliveredDefinition> file = w_->FileDefinitions();
  QCOMPARE(file.size(), std::size_t(2));
  QCOMPARE(QString::fromStdString(file[0].name), name);
  // Renaming must leave the filter chain alone.
  QCOMPARE(file[0].chain, kAlphaChain);
}

// Names longer than a fixed column (German ones are): the column takes
// their width at open and after a rename, and the dialog grows to show it.
void VFolderListDialogTest::longNamesShownWhole() {
  Run([&](QDialog* d) {
    QTreeWidget* list = List(d);
    // The column width may settle only after further events, so the check is repeated for a while.
    // CutColumns() gives an empty text when nothing is cut off, and otherwise its text serves as
    // the failure message.
    QTRY_VERIFY2(CutColumns(list).isEmpty(), qPrintable(CutColumns(list)));
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d));
    Focus(d, 0);
    Click(d, Dialog::kRenId);
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    const QString name = QStringLiteral("Besprechungsnotizen der Projektgruppe Jahresplanung");
    editor->setText(name);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!list->viewport()->findChild<QLineEdit*>());
    QCOMPARE(list->topLevelItem(0)->text(0), name);
    QTRY_VERIFY2(CutColumns(list).isEmpty(), qPrintable(CutColumns(list)));
    ClickCancel(d);
  });
}

void VFolderListDialogTest::filterSheetWorksOnACopy_data() {
  QTest::addColumn<bool>("accept");
  QTest::addColumn<std::string>("chain");
  QTest::newRow("cancelled") << false << kAlphaChain;
  // Without the grep stage only the source remains, so the accepted sheet leaves src(Work) > end.
  QTest::newRow("confirmed") << true << std::string("src(Work) > end");
}

void VFolderListDialogTest::filterSheetWorksOnACopy() {
  QFETCH(bool, accept);
  QFETCH(std::string, chain);
  Run([&](QDialog* d) {
    QTreeWidget* list = List(d);
    // This pointer is kept only to be compared, never followed: accepting the sheet replaces the
    // chain, and the old one may be gone by then.
    const VFStream* before = dialog_->RowDefinition(0)->head.get();
    WhenModal([&](QDialog* sheet) {
      QWidget* page = SheetPage(sheet);
      auto* stages = DialogItemAs<QTreeWidget>(page, FilterPage::kListId);
      QCOMPARE(Column(stages, 0), QStringList{QStringLiteral("Find")});
      QCOMPARE(Column(stages, 1), QStringList{QStringLiteral("meeting")});
      stages->setCurrentItem(stages->topLevelItem(0));
      Click(page, FilterPage::kDelId);
      // The stage is gone from the sheet in both cases; whether the row loses it too depends on
      // how the sheet is closed.
      QCOMPARE(stages->topLevelItemCount(), 0);
      accept ? ClickOk(sheet) : ClickCancel(sheet);
    });
    // The signal is emitted directly in place of a real double click. It returns only after the
    // sheet has been closed, so the lines below see the final state of the row.
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    const VFDefinition* row = dialog_->RowDefinition(0);
    QCOMPARE(DescribeChain(row->head.get()), chain);
    // Accepted, the row holds the copy; cancelled, it keeps its own chain.
    QCOMPARE(row->head.get() == before, !accept);
    QCOMPARE(QString::fromStdU16String(*row->name), QString::fromStdString(kAlpha));
    QVERIFY(row->saved);
    ClickOk(d);
  });
  const std::vector<DeliveredDefinition> file = w_->FileDefinitions();
  QCOMPARE(file.size(), std::size_t(2));
  QCOMPARE(file[0].chain, chain);
}

void VFolderListDialogTest::okWritesWhatTheReaderGivesBack() {
  // Enumerated() gives the file's two definitions and the manager's one. Taken before and after,
  // it shows that a plain OK changes nothing a reader would get.
  const std::vector<DeliveredDefinition> before = w_->Enumerated();
  QCOMPARE(before.size(), std::size_t(3));
  QCOMPARE(Run([](QDialog* d) { ClickOk(d); }), IDOK);
  QCOMPARE(w_->FileDefinitions(), (std::vector<DeliveredDefinition>{{kAlpha, true, kAlphaChain},
                                                                    {"Beta", true, kBetaChain}}));
  QCOMPARE(w_->Enumerated(), before);
  // Written as the program writes it: UTF-16 without a byte-order mark.
  const QByteArray bytes = w_->FileBytes();
  // The length is given because the text contains zero bytes and would otherwise end at the first
  // one. Five characters of two bytes each, low byte first, make 10.
  QVERIFY(bytes.startsWith(QByteArray("<\0?\0x\0m\0l\0", 10)));
}

void VFolderListDialogTest::cancelChangesNothing() {
  const QByteArray file = w_->FileBytes();
  const QStringList memory = MemoryNames(w_->manager);
  const int result = Run([&](QDialog* d) {
    // Unchecking row 0 reorders the list to Beta, Alpha, quick filter, so row 2 is still the quick
    // filter. The dialog thus changes one definition of the file and deletes the one in memory,
    // and Cancel has to drop both changes.
    Focus(d, 0);
    Click(d, Dialog::kSaveId);  // leaves the saved group
    Focus(d, 2);
    Click(d, Dialog::kDelId);  // answered Yes
    QCOMPARE(List(d)->topLevelItemCount(), 2);
    ClickCancel(d);
  });
  QCOMPARE(result, IDCANCEL);
  // The file is compared byte by byte, so even rewriting it with the same content in another form
  // would be noticed.
  QCOMPARE(w_->FileBytes(), file);
  QCOMPARE(MemoryNames(w_->manager), memory);
  QCOMPARE(DescribeChain(w_->manager.Definitions()[0].head.get()), kQuickChain);
}

void VFolderListDialogTest::failedSaveKeepsTheOldFile() {
  const QByteArray file = w_->FileBytes();
  // The fault is armed before the dialog runs and denies the creation of a file, so the save on OK
  // fails.
  ArmFault(FaultOp::Create, 1, ERROR_ACCESS_DENIED);
  const int result = Run([&](QDialog* d) {
    Focus(d, 0);
    Click(d, Dialog::kSaveId);
    ClickOk(d);
  });
  // This comes before the checks, because a failed one would leave the function with the fault
  // still armed for the tests that follow, and because the checks read the file themselves.
  DisarmFaults();
  // Not reported: the dialog closes as confirmed and the old file stays.
  QCOMPARE(result, IDOK);
  QVERIFY(!stayedOpen_);
  QVERIFY(w_->boxes.empty());
  QCOMPARE(w_->FileBytes(), file);
  // Alpha had been unchecked, so a successful save would have moved it into memory. As it is still
  // in the old file, the manager must keep its old list, or Alpha would exist twice.
  QCOMPARE(MemoryNames(w_->manager), QStringList{QStringLiteral("Grep result001")});
}

void VFolderListDialogTest::fileReadOnlyInPartIsKeptAsBak() {
  // The third folder's element is unknown: the reading stops there, so the
  // dialog never sees the fourth.
  w_->WriteDefinitionFile(kTwoSaved +
                          QStringLiteral("<vfolder name=\"C\"><bogus/></vfolder>\n"
                                         "<vfolder name=\"D\"><src folder=\"d\"/></vfolder>\n"));
  const QByteArray old = w_->FileBytes();
  Run([&](QDialog* d) {
    // The rows are Alpha, Beta and the quick filter from init(); neither C, where the reading
    // stopped, nor D after it is listed.
    QCOMPARE(List(d)->topLevelItemCount(), 3);
    ClickOk(d);
  });
  // OK writes only the definitions that were read, so C and D vanish from the new file. The copy
  // must hold the old bytes exactly, as it is then the only place where they remain.
  QCOMPARE(w_->FileBytes(QStringLiteral(".bak")), old);
  QCOMPARE(Names(w_->FileDefinitions()),
           (QStringList{QString::fromStdString(kAlpha), QStringLiteral("Beta")}));
}

QTEST_MAIN(VFolderListDialogTest)
#include "tst_vfolderlistdialog.moc"
