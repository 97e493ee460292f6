// The filter settings sheet and the four stage dialogs: adding, moving,
// deleting and editing stages, the chain relinked from the list, the source
// folder, and the bad input the dialogs refuse.
#include <QRadioButton>

#include "ChainBuilder.h"
#include "VFDialogTestSupport.h"
#include "settings/dialogs/HistoryCombo.h"
#include "ui/QtStrings.h"
#include "vfolder/VFCollector.h"
#include "vfolder/VFCountLimit.h"
#include "vfolder/VFFolderSource.h"
#include "vfolder/VFPatternFilter.h"
#include "vfolder/dialogs/FilterPage.h"
#include "vfolder/dialogs/FilterSettingsSheet.h"
#include "vfolder/dialogs/FindFilterDialog.h"
#include "vfolder/dialogs/NumberFilterDialog.h"
#include "vfolder/dialogs/SortFilterDialog.h"
#include "vfolder/dialogs/SourcePage.h"
#include "vfolder/dialogs/TimestampFilterDialog.h"

namespace {

// source(folder) -> stages -> collector.
VFDefinition MakeDefinition(std::u16string folder, std::vector<VFStream*> stages) {
  // The false leaves encrypted notes out of the source, hence src(Work) without enc in the
  // expected chains. Callers end with DestroyDefinition, while the world that the stages may refer
  // to still exists.
  VFDefinition d = MakeChainDefinition(std::move(folder), false, std::move(stages));
  d.name = u"test";
  return d;
}

// Searches only the page now in front. The sheet opens on the filter page, which is tab 1; once a
// test has switched to tab 0, the Source page, this no longer finds the list, so fetch it before
// switching.
QTreeWidget* Stages(QDialog* sheet) {
  return DialogItemAs<QTreeWidget>(SheetPage(sheet), FilterPage::kListId);
}

// The move and delete buttons act on the current item, which is what this sets. The row must
// exist, since topLevelItem returns null outside the list.
void SelectRow(QTreeWidget* list, int row) { list->setCurrentItem(list->topLevelItem(row)); }

// Answers the next stage dialog: sets the text of edit or combo `id`, then OK.
void TypeAndOk(int id, const QString& text) {
  // Only schedules the answer, so it must be called before the click that opens the dialog: that
  // click does not return until the dialog is closed. The captures are by value because this
  // function has returned by the time the lambda runs.
  WhenModal([id, text](QDialog* d) {
    // The combo is tried first, for the find dialog's pattern; other ids, such as the number
    // field, fall through to the line edit.
    if (auto* combo = DialogItemAs<QComboBox>(d, id))
      combo->setEditText(text);
    else
      DialogItemAs<QLineEdit>(d, id)->setText(text);
    ClickOk(d);
  });
}

}  // namespace

// Runs the real dialogs modally and answers them from timers. A test first schedules a lambda with
// WhenModal, then calls Run or RunFilterSettingsSheet, which blocks while the lambda works the
// controls, and checks the result after it returns. Slots ending in _data supply the rows for the
// test of the same name, and init and cleanup surround each row.
class FilterSheetTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { w_ = std::make_unique<VFDialogWorld>(); }
  // The old world has to go before the next is built. Left to the assignment in init, the new
  // world would be constructed first and the old destructor would then unset NERLO_REGISTRY under
  // it.
  void cleanup() { w_.reset(); }

  void countsAbove0Only_data();
  void countsAbove0Only();
  void sortDialogSelection_data();
  void sortDialogSelection();
  void findDialogStartsFromTheStage();
  void sheetBuildsTheChainFromTheList_data();
  void sheetBuildsTheChainFromTheList();
  void doubleTapEditsTheStage();
  void sourceLeavingTheRootIsRefused_data();
  void sourceLeavingTheRootIsRefused();
  void sourceInHostForm_data();
  void sourceInHostForm();
  void longConditionsShownWhole();

 private:
  // Made anew for each row, so counts such as boxes.size() start from zero.
  std::unique_ptr<VFDialogWorld> w_;
};

void FilterSheetTest::countsAbove0Only_data() {
  QTest::addColumn<bool>("days");
  QTest::addColumn<QString>("typed");
  // Gives eight rows, four texts for each of the two dialogs, named like "days -3".
  for (bool days : {false, true}) {
    const char* dialog = days ? "days" : "number";
    for (const char* text : {"0", "-3", "abc", ""})
      QTest::addRow("%s %s", dialog, text) << days << QString::fromLatin1(text);
  }
}

// Types a refused value, then a good one, into the same dialog. The lambda may capture by
// reference because Run does not return before the dialog is closed, so the locals are still
// there.
void FilterSheetTest::countsAbove0Only() {
  QFETCH(bool, days);
  QFETCH(QString, typed);
  const int editId = days ? TimestampFilterDialog::kDaysId : NumberFilterDialog::kNumberId;
  bool stayedOpen = false;
  WhenModal([&](QDialog* d) {
    auto* edit = DialogItemAs<QLineEdit>(d, editId);
    // A new stage starts empty (and newer).
    QCOMPARE(edit->text(), QString());
    if (days) QVERIFY(DialogItemAs<QRadioButton>(d, TimestampFilterDialog::kNewerId)->isChecked());
    edit->setText(typed);
    ClickOk(d);
    // Read right after OK: a refused value must leave the dialog on screen, so that the second
    // value can be typed into it.
    stayedOpen = d->isVisible();
    QCOMPARE(w_->boxes.size(), std::size_t(1));
    QCOMPARE(w_->boxes[0].text, std::u16string(u"Please set positive number"));
    QCOMPARE(w_->boxes[0].type, MB_OK | MB_ICONWARNING);
    // A number is read from the front of the text: the blank is skipped and reading stops at the
    // x, giving 12. Text without a leading number, such as abc, is refused like 0.
    edit->setText(QStringLiteral(" 12x"));
    ClickOk(d);
  });
  if (days) {
    // A count of 0 marks a new stage, which is why the field starts empty instead of showing 0.
    TimestampFilterDialog dialog(0, true);
    QCOMPARE(dialog.Run(nullptr), IDOK);
    QCOMPARE(dialog.Days(), 12u);
  } else {
    NumberFilterDialog dialog(0);
    QCOMPARE(dialog.Run(nullptr), IDOK);
    QCOMPARE(dialog.Number(), 12u);
  }
  QVERIFY(stayedOpen);
}

// Kinds count from 1 and list entries from 0, so kind 4 selects entry 3. A kind outside 1 to 8
// falls back to the first entry, as 0 and 9 show.
void FilterSheetTest::sortDialogSelection_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("entry");
  QTest::newRow("new stage") << 0 << 0;
  QTest::newRow("filename_asc") << 1 << 0;
  QTest::newRow("lastupdate_dsc") << 4 << 3;
  QTest::newRow("filesize_dsc") << 8 << 7;
  QTest::newRow("invalid kind") << 9 << 0;
}

void FilterSheetTest::sortDialogSelection() {
  QFETCH(int, kind);
  QFETCH(int, entry);
  WhenModal([&](QDialog* d) {
    auto* list = DialogItemAs<QComboBox>(d, SortFilterDialog::kListId);
    QCOMPARE(list->count(), 8);
    QCOMPARE(list->itemText(0), QStringLiteral("Dictionary order"));
    QCOMPARE(list->currentIndex(), entry);
    // Entry 6 is chosen in every row, so Kind must return 7 whatever the dialog started with.
    list->setCurrentIndex(6);
    ClickOk(d);
  });
  SortFilterDialog dialog(kind);
  QCOMPARE(dialog.Run(nullptr), IDOK);
  QCOMPARE(dialog.Kind(), 7);
}

void FilterSheetTest::findDialogStartsFromTheStage() {
  using F = FindFilterDialog;
  WhenModal([](QDialog* d) {
    QCOMPARE(DialogItemAs<QComboBox>(d, F::kComboId)->currentText(), QStringLiteral("abc"));
    QVERIFY(DialogItemAs<QAbstractButton>(d, F::kCaseSensitiveId)->isChecked());
    QVERIFY(!DialogItemAs<QAbstractButton>(d, F::kIncludeEncryptedId)->isChecked());
    QVERIFY(!DialogItemAs<QAbstractButton>(d, F::kFileNameId)->isChecked());
    QVERIFY(DialogItemAs<QAbstractButton>(d, F::kInvertId)->isChecked());
    DialogItemAs<QComboBox>(d, F::kComboId)->setEditText(QStringLiteral("new one"));
    DialogItemAs<QAbstractButton>(d, F::kFileNameId)->setChecked(true);
    ClickOk(d);
  });
  // The true after the settings says that an existing stage is being edited, so its options are
  // shown. Leaving it out, as for fresh below, makes a new stage.
  VFPatternSettings initial{u"abc", true, false, false, true};
  FindFilterDialog dialog(initial, true);
  QCOMPARE(dialog.Run(nullptr), IDOK);
  QCOMPARE(dialog.Settings().pattern, std::u16string(u"new one"));
  // One option was changed in the dialog and the other left alone; both must come back.
  QVERIFY(dialog.Settings().fileNameOnly && dialog.Settings().caseSensitive);
  // The confirmed pattern leads the search history the find dialogs share.
  QComboBox history;
  history.setEditable(true);
  // Reads the stored history into a separate combo, so the check covers what was written and not
  // merely what the dialog still shows.
  LoadHistory(&history, u"SearchHistory");
  QCOMPARE(history.itemText(0), QStringLiteral("new one"));

  // A new stage starts unchecked, whatever it was handed.
  WhenModal([](QDialog* d) {
    QVERIFY(!DialogItemAs<QAbstractButton>(d, F::kCaseSensitiveId)->isChecked());
    QVERIFY(!DialogItemAs<QAbstractButton>(d, F::kInvertId)->isChecked());
    ClickCancel(d);
  });
  // Hands over four options that are on, so an unchecked box shows that they were ignored and not
  // just that they were off.
  FindFilterDialog fresh(VFPatternSettings{u"", true, true, true, true});
  QCOMPARE(fresh.Run(nullptr), IDCANCEL);
}

void FilterSheetTest::sheetBuildsTheChainFromTheList_data() {
  QTest::addColumn<bool>("accept");
  QTest::addColumn<std::string>("chain");
  // Leaving the sheet any way relinks the chain from the list; the source
  // page's edit counts only when it is applied.
  QTest::newRow("confirmed") << true
                             << std::string("src(Work) > sort(4) > age(7,older) > limit(2) > end");
  QTest::newRow("cancelled") << false
                             << std::string("src() > sort(4) > age(7,older) > limit(2) > end");
}

// Builds four stages, reorders them and deletes one, then leaves by OK or Cancel. The folder typed
// last reaches the chain only on OK, while the changes to the stage list count either way.
void FilterSheetTest::sheetBuildsTheChainFromTheList() {
  QFETCH(bool, accept);
  QFETCH(std::string, chain);
  VFDefinition definition = MakeDefinition(u"", {});
  WhenModal([&](QDialog* sheet) {
    QWidget* page = SheetPage(sheet);
    QTreeWidget* list = Stages(sheet);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Filter ype"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("Condition"));
    // A pattern that does not compile makes no stage.
    TypeAndOk(FindFilterDialog::kComboId, QStringLiteral("mee(t"));
    Click(page, FilterPage::kFindId);
    QVERIFY(w_->Shown(110));
    QCOMPARE(w_->boxes.back().type, MB_OK | MB_ICONWARNING);
    QCOMPARE(list->topLevelItemCount(), 0);
    TypeAndOk(FindFilterDialog::kComboId, QStringLiteral("meet"));
    Click(page, FilterPage::kFindId);
    TypeAndOk(NumberFilterDialog::kNumberId, QStringLiteral("2"));
    Click(page, FilterPage::kNumId);
    WhenModal([](QDialog* d) {
      DialogItemAs<QLineEdit>(d, TimestampFilterDialog::kDaysId)->setText(QStringLiteral("7"));
      DialogItemAs<QRadioButton>(d, TimestampFilterDialog::kOlderId)->setChecked(true);
      ClickOk(d);
    });
    Click(page, FilterPage::kDateId);
    WhenModal([](QDialog* d) {
      // Entry 3 is kind 4, which appears as sort(4) in the expected chain.
      DialogItemAs<QComboBox>(d, SortFilterDialog::kListId)->setCurrentIndex(3);
      ClickOk(d);
    });
    Click(page, FilterPage::kSortId);
    QCOMPARE(Column(list, 0), (QStringList{"Find", "Num of items", "Last update", "Sort"}));
    // A stage just added goes to the end and becomes the current row.
    QCOMPARE(list->currentItem(), list->topLevelItem(3));

    SelectRow(list, 3);
    // From Find, Num, Last update, Sort, two steps up give Find, Sort, Num, Last update. The
    // second click works only if the moved row stays current.
    Click(page, FilterPage::kUpId);
    Click(page, FilterPage::kUpId);
    // Row 2 is now Num of items; one step down swaps it with Last update.
    SelectRow(list, 2);
    Click(page, FilterPage::kDnId);
    QCOMPARE(Column(list, 0), (QStringList{"Find", "Sort", "Last update", "Num of items"}));
    SelectRow(list, 0);
    // Removing Find leaves Sort in the first row with nothing above it, so Up is disabled there
    // and Down is not.
    Click(page, FilterPage::kDelId);
    // The row before the removed one, or the first when the first went.
    QCOMPARE(list->currentItem(), list->topLevelItem(0));
    QVERIFY(list->currentItem()->isSelected());
    QCOMPARE(Column(list, 1),
             (QStringList{"New order of last update", "Older than 7 day before", "2 item(s)"}));
    QVERIFY(!DialogItem(page, FilterPage::kUpId)->isEnabled());
    QVERIFY(DialogItem(page, FilterPage::kDnId)->isEnabled());

    auto* tabs = sheet->findChild<QTabWidget*>(QStringLiteral("sheetTabs"));
    tabs->setCurrentIndex(0);
    // SheetPage is asked again after the switch, since it returns whichever page is in front. The
    // empty stored folder is shown as the root's host path.
    auto* folder = DialogItemAs<QLineEdit>(SheetPage(sheet), SourcePage::kFolderId);
    QCOMPARE(folder->text(), w_->hostRoot);
    folder->setText(QStringLiteral("Work"));
    accept ? ClickOk(sheet) : ClickCancel(sheet);
  });
  // The sheet returns 1 for OK and 2 for Cancel. The chain is compared in both cases, because even
  // a cancelled sheet relinks it.
  QCOMPARE(RunFilterSettingsSheet(definition, &w_->passwords, nullptr), accept ? 1 : 2);
  QCOMPARE(DescribeChain(definition.head.get()), chain);
  DestroyDefinition(definition);
}

void FilterSheetTest::doubleTapEditsTheStage() {
  auto* limit = new VFCountLimit;
  limit->Init(3);
  auto* grep = new VFPatternFilter;
  // The stage is given the world's password manager, so its chain must be destroyed before cleanup
  // takes the world away.
  QVERIFY(grep->Init(u"abc", false, false, false, false, &w_->passwords));
  VFDefinition definition = MakeDefinition(u"Work", {limit, grep});
  WhenModal([&](QDialog* sheet) {
    QTreeWidget* list = Stages(sheet);
    QCOMPARE(Column(list, 1), (QStringList{"3 item(s)", "abc"}));
    // Scheduled while the sheet is open: WhenModal notes the sheet as the dialog already up and
    // waits for a different one, so this lambda gets the number dialog.
    WhenModal([](QDialog* d) {
      auto* edit = DialogItemAs<QLineEdit>(d, NumberFilterDialog::kNumberId);
      QCOMPARE(edit->text(), QStringLiteral("3"));
      edit->setText(QStringLiteral("7"));
      ClickOk(d);
    });
    // Emitting the signal stands for the double tap. It does not return until the stage dialog has
    // closed, so the row's new text can be checked on the next line.
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("7 item(s)"));
    // A pattern that does not compile leaves the stage as it was.
    TypeAndOk(FindFilterDialog::kComboId, QStringLiteral("a(b"));
    emit list->itemDoubleClicked(list->topLevelItem(1), 0);
    QVERIFY(w_->Shown(110));
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("abc"));
    ClickOk(sheet);
  });
  QCOMPARE(RunFilterSettingsSheet(definition, &w_->passwords, nullptr), 1);
  // Editing changes a stage in place: limit still comes before grep, now with 7, and the refused
  // pattern has left abc untouched.
  QCOMPARE(DescribeChain(definition.head.get()),
           std::string("src(Work) > limit(7) > grep(abc) > end"));
  DestroyDefinition(definition);
}

void FilterSheetTest::sourceLeavingTheRootIsRefused_data() {
  QTest::addColumn<QString>("typed");
  // The paths leave the root in different ways: by climbing more levels than they go down, as
  // Work\..\..\x does, by an absolute path elsewhere, and by a neighbour whose name merely starts
  // like the root. Both kinds of separator occur.
  for (const char* text : {"..\\nest", "Work\\..\\..\\x", "Work/../..", "/etc", "<root>2/Work",
                           "<root>/Work/../../x", "<root>/.."})
    QTest::newRow(text) << QString::fromLatin1(text);
}

// The Source page keeps a folder that leaves the root from the chain: OK
// tells why and the page stays; mended, the sheet is confirmed.
void FilterSheetTest::sourceLeavingTheRootIsRefused() {
  QFETCH(QString, typed);
  // "<root>": the root folder as a host path, so "<root>2" is a folder
  // beside it whose name begins with the root's.
  typed.replace(QStringLiteral("<root>"), w_->hostRoot);
  VFDefinition definition = MakeDefinition(u"Work", {});
  bool stayedOpen = false;
  WhenModal([&](QDialog* sheet) {
    auto* tabs = sheet->findChild<QTabWidget*>(QStringLiteral("sheetTabs"));
    tabs->setCurrentIndex(0);
    auto* folder = DialogItemAs<QLineEdit>(SheetPage(sheet), SourcePage::kFolderId);
    folder->setText(typed);
    ClickOk(sheet);
    stayedOpen = sheet->isVisible();
    QCOMPARE(w_->boxes.size(), std::size_t(1));
    QCOMPARE(w_->boxes[0].text, std::u16string(u"Source folder must be inside the root folder."));
    // The mask 0xF0 keeps the icon bits of the message box type, so the buttons do not matter
    // here.
    QCOMPARE(w_->boxes[0].type & 0xF0u, MB_ICONWARNING);
    // The refused text stays in the field to be corrected; it is not reset to the stored folder.
    QCOMPARE(folder->text(), typed);
    folder->setText(QStringLiteral("Work\\Sub"));
    ClickOk(sheet);
  });
  QCOMPARE(RunFilterSettingsSheet(definition, &w_->passwords, nullptr), 1);
  QVERIFY(stayedOpen);
  // Only the corrected folder has reached the chain, nothing of the refused one.
  QCOMPARE(DescribeChain(definition.head.get()), std::string("src(Work\\Sub) > end"));
  DestroyDefinition(definition);
}

void FilterSheetTest::sourceInHostForm_data() {
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("shown");  // after the root's host path
  QTest::addColumn<QString>("typed");  // null: left as shown; "<root>": the root
  QTest::addColumn<QString>("result");
  // A byte that cannot be decoded is held as 0xDC00 plus its value, 0xDC00 + 0xE9 = 0xDCE9. This
  // lone surrogate does not arise from valid UTF-8, so it can be turned back into the same byte.
  const QString cafe = QStringLiteral("Caf") + QChar(0xDCE9);  // the byte E9, not UTF-8
  QTest::newRow("nested folder") << QStringLiteral("Work\\Ideas") << QStringLiteral("/Work/Ideas")
                                 << QStringLiteral("<root>/Work/Plans/2027")
                                 << QStringLiteral("Work\\Plans\\2027");
  QTest::newRow("the root itself") << QString() << QString() << QStringLiteral("<root>/Work")
                                   << QStringLiteral("Work");
  // An empty result means the root itself; typing the root's path, with or without a final slash,
  // must store no folder at all.
  QTest::newRow("the root typed") << QStringLiteral("Work") << QStringLiteral("/Work")
                                  << QStringLiteral("<root>") << QString();
  QTest::newRow("the root typed with a slash") << QStringLiteral("Work") << QStringLiteral("/Work")
                                               << QStringLiteral("<root>/") << QString();
  QTest::newRow("blanks and bytes that are not UTF-8")
      << QStringLiteral("My Notes\\") + cafe << QStringLiteral("/My Notes/") + cafe
      << QStringLiteral("<root>/Old Notes/") + cafe + QStringLiteral(" 2")
      << QStringLiteral("Old Notes\\") + cafe + QStringLiteral(" 2");
  // A path without a leading slash is taken as relative to the root, and its separators are stored
  // as backslashes.
  QTest::newRow("relative folder typed") << QString() << QString() << QStringLiteral("Work/Ideas")
                                         << QStringLiteral("Work\\Ideas");
  // Left as shown, the stored form stays exactly as it was.
  QTest::newRow("round trip, leading backslash")
      << QStringLiteral("\\Work/Sub\\") << QStringLiteral("/Work/Sub/") << QString()
      << QStringLiteral("\\Work/Sub\\");
  QTest::newRow("round trip, bytes that are not UTF-8")
      << QStringLiteral("My Notes\\") + cafe << QStringLiteral("/My Notes/") + cafe << QString()
      << QStringLiteral("My Notes\\") + cafe;
}

// The Source page shows its folder as a host path under the root, takes a
// host path (or a folder relative to the root) typed there, and keeps the
// stored form relative to the root.
void FilterSheetTest::sourceInHostForm() {
  QFETCH(QString, stored);
  QFETCH(QString, shown);
  QFETCH(QString, typed);
  QFETCH(QString, result);
  VFDefinition definition = MakeDefinition(FromQ(stored), {});
  QString onScreen;
  WhenModal([&](QDialog* sheet) {
    auto* tabs = sheet->findChild<QTabWidget*>(QStringLiteral("sheetTabs"));
    tabs->setCurrentIndex(0);
    auto* folder = DialogItemAs<QLineEdit>(SheetPage(sheet), SourcePage::kFolderId);
    onScreen = folder->text();
    // isNull tells "leave the field alone" apart from typing an empty text. The replacement works
    // on a copy, because replace changes the string it is called on.
    if (!typed.isNull()) folder->setText(QString(typed).replace(QStringLiteral("<root>"), w_->hostRoot));
    ClickOk(sheet);
  });
  QCOMPARE(RunFilterSettingsSheet(definition, &w_->passwords, nullptr), 1);
  // Taken while the sheet was up and compared only now, since the field is gone once the sheet has
  // returned.
  QCOMPARE(onScreen, w_->hostRoot + shown);
  QVERIFY(w_->boxes.empty());
  // The head of the chain is its source stage. Asking it for the folder compares the stored form
  // exactly, including a leading or trailing backslash; a null and an empty QString compare equal.
  auto* source = dynamic_cast<VFFolderSource*>(definition.head.get());
  QVERIFY(source);
  QCOMPARE(ToQ(source->GetFolder()), result);
  DestroyDefinition(definition);
}

// A condition longer than a fixed column: the stage list's columns take
// the width of their rows and the page grows to show them whole.
void FilterSheetTest::longConditionsShownWhole() {
  auto* grep = new VFPatternFilter;
  QVERIFY(grep->Init(u"Besprechung|Jahresplanung|Haushaltsentwurf|Projektgruppe", false, false,
                     false, false, &w_->passwords));
  VFDefinition definition = MakeDefinition(u"Work", {grep});
  // Starts with a text that cannot pass the final comparison, so the test fails if the lambda ends
  // before it has measured the columns.
  QString cut = QStringLiteral("<no sheet>");
  WhenModal([&](QDialog* sheet) {
    auto* tabs = sheet->findChild<QTabWidget*>(QStringLiteral("sheetTabs"));
    tabs->setCurrentIndex(1);
    QTreeWidget* list = Stages(sheet);
    // Layout may settle only after some events have run, so these checks are repeated while events
    // are processed, until they hold or time runs out.
    QTRY_VERIFY(list->isVisible());
    QTRY_VERIFY2(CutColumns(list).isEmpty(), qPrintable(CutColumns(list)));
    // Empty when no column is cut. It is taken before Cancel because the list goes away with the
    // sheet.
    cut = CutColumns(list);
    ClickCancel(sheet);
  });
  QCOMPARE(RunFilterSettingsSheet(definition, &w_->passwords, nullptr), 2);
  QCOMPARE(cut, QString());
  DestroyDefinition(definition);
}

// Supplies main with a QApplication and runs the private slots as tests. The class is declared in
// a source file, so the moc output has to be included after it.
QTEST_MAIN(FilterSheetTest)
#include "tst_filtersheet.moc"
