// The "Edit bookmarks" dialog and the bookmark menu items as a user drives
// them: moving rows, deleting with the question answered from a script,
// confirming and cancelling, and the menu rebuilt afterwards.
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <deque>
#include <functional>
#include <set>

#include "foundation/MessageBox.h"
#include "platform/Win32.h"
#include "settings/BookmarkList.h"
#include "settings/MessageTable.h"
#include "settings/dialogs/BookmarkDialog.h"
#include "settings/dialogs/BookmarkMenu.h"
#include "support/QtTestSupport.h"
#include "ui/CommandIds.h"
#include "ui/MenuBar.h"
#include "ui/ModalDialog.h"

namespace {

QString Q(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)); }

}  // namespace

// Drives the bookmark dialog and the menu as a pair. The tests start from three bookmarks whose
// titles come from a resolver that consults known_, so erasing an entry there makes a location
// vanish while the dialog is open. Edit runs the modal dialog with a driver working inside it.
// Once it returns, the tests compare list_ with the actions of menu_, because the two must agree
// on order, titles and ids.
class BookmarkDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls init and cleanup around each test function and each data row, so no row sees
  // bookmarks, menu items or answers left by another.
  void init();
  void cleanup();

  void opensWithColumnsAndRows();
  void longLocationsShownWhole();
  void deleteRenumbersIdsAndMenu_data();
  void deleteRenumbersIdsAndMenu();
  void deleteAnsweredNoKeepsAll();
  void move_data();
  void move();
  void cancelKeepsOrderAndRebuildsMenu();
  void goneLocationOnOkDropsOnlyThatRow();
  void goneLocationOnCancelDropsTheRest();
  void addAndOpenByCommandId();

 private:
  // Runs the edit command; `drive` gets the dialog once it is up and ends it.
  void Edit(const std::function<void(QDialog*)>& drive);
  static QTreeWidget* List(QDialog* dialog) {
    return DialogItemAs<QTreeWidget>(dialog, kBookmarkListView);
  }
  static void Click(QDialog* dialog, int id) { DialogItemAs<QPushButton>(dialog, id)->click(); }
  QStringList Locations() const {
    QStringList out;
    for (int i = 0; i < list_->Count(); ++i) out << Q(list_->At(i).location);
    return out;
  }
  QList<int> Ids() const {
    QList<int> out;
    for (int i = 0; i < list_->Count(); ++i) out << list_->At(i).id;
    return out;
  }
  // The bookmark items of the menu (after "Add bookmark" and "Edit bookmark").
  QStringList MenuTitles(QList<int>* ids = nullptr) const {
    // Keeps the order of the menu and skips commands below kCmdBookmarkBase, which takes out the
    // two fixed items. The ids are appended to the caller's list without clearing it, so pass an
    // empty one.
    QStringList out;
    for (QAction* action : menu_->actions()) {
      const int id = CommandOf(action);
      if (id < kCmdBookmarkBase) continue;
      out << action->text();
      if (ids) ids->push_back(id);
    }
    return out;
  }

  // Locations the resolver accepts. It is read through the captured this at each lookup, so a test
  // may change it at any time, also from inside a driver.
  std::set<std::u16string> known_;
  std::unique_ptr<BookmarkList> list_;
  std::unique_ptr<QMenu> menu_;
  // Replies for message boxes, taken from the front, one per box.
  std::deque<int> answers_;
  // One "text|caption|type" entry per box, in the order shown.
  QStringList shown_;
};

void BookmarkDialogTest::init() {
  known_ = {u"nerlo://default/a.txt", u"nerlo://default/b.txt", u"nerlo://default/c.txt"};
  list_ =
      std::make_unique<BookmarkList>([this](std::u16string_view location, std::u16string& title) {
        // An unknown location fails the way a missing file would, with the last error set as well
        // as the false result.
        if (!known_.count(std::u16string(location))) {
          SetLastError(ERROR_FILE_NOT_FOUND);
          return false;
        }
        title = u"Title " + std::u16string(location.substr(location.size() - 5, 1));
        return true;
      });
  menu_ = std::make_unique<QMenu>();
  // The fixed items go in before the bookmarks, and deleteRenumbersIdsAndMenu later expects them
  // still at positions 0 and 1.
  static constexpr MenuRow kRows[] = {{0, kCmdAddBookmark, 0, 280}, {1, kCmdEditBookmark, 0, 281}};
  MenuBar::FillMenu(menu_.get(), kRows, 2);
  // Fills the list as well as the menu: list_ is empty until here, and afterwards it holds the
  // three locations under the ids 41000 to 41002.
  QVERIFY(RebuildBookmarkMenu(
      menu_.get(), *list_,
      {u"nerlo://default/a.txt", u"nerlo://default/b.txt", u"nerlo://default/c.txt"}));
  // The test object lives through the whole run, so a script left over from a test that ended
  // early has to be dropped here.
  answers_.clear();
  shown_.clear();
  SetMessageBoxHandler(
      [this](std::u16string_view text, std::u16string_view caption, unsigned type) {
        shown_ << Q(text) + "|" + Q(caption) + "|" + QString::number(type);
        // A box the test did not script is answered No, so an unexpected question deletes nothing
        // and cannot stall the run.
        if (answers_.empty()) return IDNO;
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
      });
}

void BookmarkDialogTest::cleanup() {
  // The handler holds this object, so it is taken out before the state it serves goes away.
  SetMessageBoxHandler(nullptr);
  menu_.reset();
  list_.reset();
}

void BookmarkDialogTest::Edit(const std::function<void(QDialog*)>& drive) {
  bool ran = false;
  // EditBookmarks blocks in the dialog's own event loop. The zero timer is queued first and fires
  // inside that loop, when the dialog is the active modal widget. Capturing by reference works
  // because the locals of Edit outlive the blocking call.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    ran = true;
    drive(dialog);
    // A failed QCOMPARE or QVERIFY in a driver returns from the driver alone and leaves the dialog
    // open. Without this reject the modal loop would go on and EditBookmarks would not return.
    if (dialog->isVisible()) dialog->reject();
  });
  EditBookmarks(nullptr, menu_.get(), *list_);
  // Catches the case where no dialog came up, in which the driver's checks would have been skipped
  // unnoticed.
  QVERIFY(ran);
}

void BookmarkDialogTest::opensWithColumnsAndRows() {
  Edit([&](QDialog* dialog) {
    QCOMPARE(dialog->windowTitle(), Q(Msg(192)));
    QCOMPARE(DialogItemAs<QPushButton>(dialog, kBookmarkUp)->text(), Q(Msg(193)));
    QCOMPARE(DialogItemAs<QPushButton>(dialog, kBookmarkDown)->text(), Q(Msg(194)));
    QCOMPARE(DialogItemAs<QPushButton>(dialog, kBookmarkDelete)->text(), Q(Msg(195)));
    QTreeWidget* list = List(dialog);
    QCOMPARE(list->columnCount(), 2);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Name"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("Path"));
    // CutColumns gives an empty text when no column is cut; otherwise its text becomes the failure
    // message.
    QVERIFY2(CutColumns(list).isEmpty(), qPrintable(CutColumns(list)));
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("Title b"));
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("nerlo://default/b.txt"));
    dialog->reject();
  });
}

// Locations far longer than a fixed column: the columns take their width
// and the dialog grows to show them whole, within the screen.
void BookmarkDialogTest::longLocationsShownWhole() {
  const std::u16string locations[] = {
      u"nerlo://default/Projekte/Jahresplanung und Haushalt 2027 g.txt",
      u"nerlo://default/Archiv/Briefe an die Hausverwaltung h.txt"};
  for (const std::u16string& location : locations) {
    // The location has to be known before it is added, or the resolver would refuse it when asked
    // for the title.
    known_.insert(location);
    QVERIFY(list_->Add(location));
  }
  Edit([&](QDialog* dialog) {
    QTreeWidget* list = List(dialog);
    QCOMPARE(list->topLevelItemCount(), 5);
    // The fit may need further turns of the event loop, so the check is repeated until it holds or
    // times out.
    QTRY_VERIFY2(CutColumns(list).isEmpty(), qPrintable(CutColumns(list)));
    QVERIFY(dialog->frameGeometry().width() <= dialog->screen()->availableGeometry().width());
    // Rows that change later keep the fit.
    list->topLevelItem(0)->setText(0, QStringLiteral("Title a of the yearly plan"));
    QTRY_VERIFY2(CutColumns(list).isEmpty(), qPrintable(CutColumns(list)));
    // A row wider than the screen allows: the list scrolls sideways to the
    // whole of it instead of cutting it.
    list->topLevelItem(1)->setText(1, list->topLevelItem(3)->text(1).repeated(3));
    // QTreeView makes sizeHintForColumn protected while its base class has it public. The cast
    // gets past that, and the virtual call still reaches the tree's own version.
    QTRY_VERIFY(list->columnWidth(1) >= static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(1));
    QTRY_VERIFY(list->horizontalScrollBar()->maximum() > 0);
    QVERIFY(dialog->frameGeometry().width() <= dialog->screen()->availableGeometry().width());
    dialog->reject();
  });
}

void BookmarkDialogTest::deleteRenumbersIdsAndMenu_data() {
  QTest::addColumn<bool>("enterKey");  // confirmed with Enter in the list, else with OK
  QTest::newRow("OK button") << false;
  QTest::newRow("Enter in the list") << true;
}

void BookmarkDialogTest::deleteRenumbersIdsAndMenu() {
  QFETCH(bool, enterKey);
  QCOMPARE(Ids(), (QList<int>{41000, 41001, 41002}));
  answers_ = {IDYES};
  Edit([&](QDialog* dialog) {
    List(dialog)->topLevelItem(0)->setSelected(true);
    Click(dialog, kBookmarkDelete);
    QCOMPARE(List(dialog)->topLevelItemCount(), 2);
    if (enterKey) {
      // Enter confirms the dialog, as OK does; it is not the Up button's.
      List(dialog)->setCurrentItem(List(dialog)->topLevelItem(1));
      List(dialog)->setFocus();
      QTest::keyClick(List(dialog), Qt::Key_Return);
      // keyClick delivers the key before it returns, so the dialog must be closed by now. Checking
      // here matters because Edit would otherwise reject the open dialog itself.
      QVERIFY(!dialog->isVisible());
      QCOMPARE(dialog->result(), IDOK);
    } else {
      Click(dialog, IDOK);
    }
  });
  QCOMPARE(shown_, QStringList{Q(Msg(120)) + "|" + Q(Msg(119)) + "|" +
                               QString::number(MB_YESNO | MB_ICONQUESTION)});
  // Ids follow the position: with a gone, b moves from 41001 to 41000 and c from 41002 to 41001,
  // and 41002 is no longer in use.
  QCOMPARE(Ids(), (QList<int>{41000, 41001}));
  QCOMPARE(Locations(), (QStringList{"nerlo://default/b.txt", "nerlo://default/c.txt"}));
  QList<int> menuIds;
  QCOMPARE(MenuTitles(&menuIds), (QStringList{"Title b", "Title c"}));
  QCOMPARE(menuIds, (QList<int>{41000, 41001}));
  QVERIFY(list_->Contains(41001));
  QVERIFY(!list_->Contains(41002));
  // The fixed items stay first.
  QCOMPARE(CommandOf(menu_->actions().at(0)), kCmdAddBookmark);
  QCOMPARE(CommandOf(menu_->actions().at(1)), kCmdEditBookmark);
}

void BookmarkDialogTest::deleteAnsweredNoKeepsAll() {
  answers_ = {IDNO};
  Edit([&](QDialog* dialog) {
    List(dialog)->topLevelItem(0)->setSelected(true);
    List(dialog)->topLevelItem(2)->setSelected(true);
    Click(dialog, kBookmarkDelete);
    QCOMPARE(List(dialog)->topLevelItemCount(), 3);
    // The first click used up the No. Rows 0 and 2 are still selected, and one Yes removes both: a
    // second question would find the script empty, get No and leave more than one row.
    answers_ = {IDYES};
    Click(dialog, kBookmarkDelete);
    QCOMPARE(List(dialog)->topLevelItemCount(), 1);
    Click(dialog, IDOK);
  });
  QCOMPARE(Locations(), (QStringList{"nerlo://default/b.txt"}));
}

void BookmarkDialogTest::move_data() {
  QTest::addColumn<QList<int>>("selected");
  QTest::addColumn<int>("button");
  QTest::addColumn<QString>("order");      // by last letter, after OK
  QTest::addColumn<int>("selectedAfter");  // the only selected row afterwards, -1: as before

  QTest::newRow("up on the top row") << QList<int>{0} << kBookmarkUp << "abc" << -1;
  QTest::newRow("down on the bottom row") << QList<int>{2} << kBookmarkDown << "abc" << -1;
  QTest::newRow("down with nothing selected") << QList<int>{} << kBookmarkDown << "abc" << -1;
  QTest::newRow("up with nothing selected") << QList<int>{} << kBookmarkUp << "abc" << -1;
  // The selection travels with the moved row: a goes from row 0 to row 1 and stays selected there.
  QTest::newRow("down on the top row") << QList<int>{0} << kBookmarkDown << "bac" << 1;
  QTest::newRow("up on the bottom row") << QList<int>{2} << kBookmarkUp << "acb" << 1;
  // With b and c selected, b alone moves, from row 1 to row 2, and c loses its selection.
  QTest::newRow("the first selected row moves") << QList<int>{1, 2} << kBookmarkDown << "acb" << 2;
}

void BookmarkDialogTest::move() {
  QFETCH(QList<int>, selected);
  QFETCH(int, button);
  QFETCH(QString, order);
  QFETCH(int, selectedAfter);
  Edit([&](QDialog* dialog) {
    QTreeWidget* list = List(dialog);
    for (int row : selected) list->topLevelItem(row)->setSelected(true);
    Click(dialog, button);
    if (selectedAfter >= 0) {
      QCOMPARE(list->selectedItems().size(), qsizetype(1));
      QCOMPARE(list->indexOfTopLevelItem(list->selectedItems().first()), selectedAfter);
      QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), selectedAfter);
    } else {
      // Where nothing moves, the number of selected rows must be unchanged, including zero.
      QCOMPARE(list->selectedItems().size(), qsizetype(selected.size()));
    }
    Click(dialog, IDOK);
  });
  QString got;
  for (const QString& location : Locations()) got += location.at(location.size() - 5);
  QCOMPARE(got, order);
  // Moving changes which location an id stands for, not the ids themselves.
  QCOMPARE(Ids(), (QList<int>{41000, 41001, 41002}));
}

void BookmarkDialogTest::cancelKeepsOrderAndRebuildsMenu() {
  Edit([&](QDialog* dialog) {
    List(dialog)->topLevelItem(0)->setSelected(true);
    Click(dialog, kBookmarkDown);
    // The second click moves the same row again because it stayed selected, taking a from row 0 by
    // way of 1 to 2.
    Click(dialog, kBookmarkDown);
    QCOMPARE(List(dialog)->topLevelItem(2)->text(1), QStringLiteral("nerlo://default/a.txt"));
    Click(dialog, IDCANCEL);
  });
  QCOMPARE(Locations(), (QStringList{"nerlo://default/a.txt", "nerlo://default/b.txt",
                                     "nerlo://default/c.txt"}));
  QCOMPARE(MenuTitles(), (QStringList{"Title a", "Title b", "Title c"}));
}

void BookmarkDialogTest::goneLocationOnOkDropsOnlyThatRow() {
  Edit([&](QDialog* dialog) {
    // The location goes while its row is still in the dialog, so the failure shows up when the
    // list is rebuilt on OK. The remaining rows close the gap and c takes 41001.
    known_.erase(u"nerlo://default/b.txt");
    Click(dialog, IDOK);
  });
  QCOMPARE(Locations(), (QStringList{"nerlo://default/a.txt", "nerlo://default/c.txt"}));
  QCOMPARE(Ids(), (QList<int>{41000, 41001}));
  QCOMPARE(MenuTitles(), (QStringList{"Title a", "Title c"}));
}

void BookmarkDialogTest::goneLocationOnCancelDropsTheRest() {
  Edit([&](QDialog* dialog) {
    known_.erase(u"nerlo://default/b.txt");
    Click(dialog, IDCANCEL);
  });
  // Unlike OK, Cancel stops at the first location that no longer resolves: c is dropped along with
  // b although it is still known.
  QCOMPARE(Locations(), QStringList{"nerlo://default/a.txt"});
  QCOMPARE(MenuTitles(), QStringList{"Title a"});
}

void BookmarkDialogTest::addAndOpenByCommandId() {
  // Without a tree nothing is added and nothing opens.
  QVERIFY(!AddBookmark(menu_.get(), *list_, nullptr));
  QCOMPARE(list_->Count(), 3);
  // The three bookmarks use 41000 to 41002, so these two ids lie just beyond either end.
  QVERIFY(!OpenBookmark(*list_, 41003, nullptr));
  QVERIFY(!OpenBookmark(*list_, 40999, nullptr));
}

// Supplies main with a QApplication, which the widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(BookmarkDialogTest)
#include "tst_bookmarkdialog.moc"
