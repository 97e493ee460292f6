// The live filter inside the real main frame, driven by keys through the
// program's event hook: Ctrl+K, typing, a run overtaken by the next key,
// Enter, Escape, and encrypted notes with and without the password.
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QMenu>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "ViewsTestSupport.h"
#include "crypt/CryptManager.h"
#include "shell/AppEventHook.h"
#include "shell/MainFrame.h"
#include "ui/CommandIds.h"
#include "ui/MenuBar.h"
#include "ui/ModalMessageBox.h"
#include "views/LiveFilter.h"

namespace {

struct Note {
  const char* path;
  const char* text;
  const char* password;  // encrypted under it (".chi"), or plain
};

constexpr Note kNotes[] = {
    {"Work/Meeting notes.txt", "Meeting notes\r\nbudget plan\r\n", nullptr},
    {"Work/Budget.txt", "Budget\r\nnumbers for the plan\r\n", nullptr},
    {"Work/Idea.txt", "Idea\r\nbudget? yes (a+b)\r\n", nullptr},
    {"Recipes/Pancakes.txt", "Pancakes\r\nflour milk\r\n", nullptr},
    {"Private/Diary.chi", "Diary\r\nsecret plan\r\n", "pw"},
    {"Private/Other.chi", "Other\r\nsecret too\r\n", "another"},
};

}  // namespace

class LiveFilterTest : public QObject {
  Q_OBJECT

  QTemporaryDir tmp_;
  QString hostRoot_;

  bool PrepareRoot() {
    qputenv("NERLO_REGISTRY", tmp_.filePath(QStringLiteral("registry.reg")).toLocal8Bit());
    MessageTable::Instance().Reset();
    hostRoot_ = tmp_.filePath(QStringLiteral("root"));
    for (const Note& note : kNotes) {
      const QString path = hostRoot_ + "/" + note.path;
      if (!QDir().mkpath(QFileInfo(path).path())) return false;
      const QByteArray text(note.text);
      if (note.password) {
        CryptManager crypt;
        crypt.Init(note.password, std::strlen(note.password));
        if (!crypt.EncryptAndStore(text.data(), text.size(), FromHostPath(path.toStdString())))
          return false;
      } else {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return false;
      }
    }
    Property& p = Property::Instance();
    p = Property();
    bool firstRun = false;
    if (!p.Load(&firstRun)) return false;
    p.topDir = FromHostPath(hostRoot_.toStdString());
    p.passTimeOut = 5;
    p.useTwoPane = 0;
    return p.Save();
  }

  // The frame, shown and active, with a prompt that counts its calls and
  // answers with `password_` (Cancel when it is empty).
  struct World {
    BoxScript boxes;
    MainFrame frame;
    AppEventHook hook{&frame};
    int prompts = 0;
    std::u16string password;
    QWindow* window = nullptr;
    MemoSelectView* tree = nullptr;
    LiveFilter* filter = nullptr;

    bool Show() {
      SetModalFlag(false);
      frame.resize(640, 480);
      if (!frame.Create()) return false;
      frame.show();
      frame.activateWindow();
      if (!QTest::qWaitForWindowActive(&frame)) return false;
      window = frame.windowHandle();
      tree = frame.GetSelectView();
      filter = frame.GetLiveFilter();
      frame.GetPasswordManager()->SetPrompt([this](bool, SecureText& typed) {
        ++prompts;
        if (password.empty()) return IDCANCEL;
        typed.assign(password.data(), password.size());
        return IDOK;
      });
      return tree && filter;
    }
    void Type(const QString& text) {
      for (QChar c : text) QTest::keyClick(window, c.toLatin1());
    }
    // The labels below the filter's folder, in order.
    QStringList Matches() const {
      QStringList labels;
      TreeNode node = tree->GetFilterNode();
      for (int i = 0; node && i < node->childCount(); ++i) labels << node->child(i)->text(0);
      return labels;
    }
  };

  static void PassIdleMinutes(MainFrame& frame, unsigned minutes) {
    SetClockForTesting(nullptr);
    const FILETIME later = GetSystemTimeAsFileTime() + minutes * 60ull * 10000000ull;
    SetClockForTesting([later] { return later; });
    frame.GetPasswordManager()->CheckTimeout();
    SetClockForTesting(nullptr);
  }

 private slots:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    QVERIFY(PrepareRoot());
  }
  void cleanup() {
    LiveFilter::SetRunHookForTesting(nullptr);
    LiveFilter::SetShownHookForTesting(nullptr);
  }
  void narrowing_data();
  void narrowing();
  void menuItemOpensTheField();
  void overtakenRunCancelled();
  void enterOpensFirstMatch_data();
  void enterOpensFirstMatch();
  void escapeRestoresTree();
  void encryptedNotes_data();
  void encryptedNotes();
};

void LiveFilterTest::narrowing_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("matches");
  QTest::newRow("one word") << "plan" << QStringList{"Budget", "Meeting notes"};
  QTest::newRow("case and order ignored")
      << "PLAN Budget" << QStringList{"Budget", "Meeting notes"};
  QTest::newRow("every word") << "budget  meeting" << QStringList{"Meeting notes"};
  QTest::newRow("headline") << "pancakes" << QStringList{"Pancakes"};
  QTest::newRow("signs are literal") << "(a+b)" << QStringList{"Idea"};
  QTest::newRow("nothing") << "plan.x" << QStringList{};
}

void LiveFilterTest::narrowing() {
  QFETCH(QString, text);
  QFETCH(QStringList, matches);
  World w;
  QVERIFY(w.Show());
  QVERIFY(!w.filter->isVisible());
  QTest::keyClick(w.window, Qt::Key_K, Qt::ControlModifier);
  QVERIFY(w.filter->isVisible());
  QVERIFY(w.filter->hasFocus());
  // The field sits above the tree, which keeps the rest of its area.
  QVERIFY(w.filter->geometry().bottom() < w.tree->geometry().top());
  w.Type(text);
  QTRY_COMPARE(w.filter->ShownText(), text.toStdU16String());
  QTRY_VERIFY(!w.filter->IsBusy());
  QCOMPARE(w.Matches(), matches);
  QVERIFY(w.tree->GetNoteRoot()->isHidden());
  QVERIFY(w.tree->GetVirtualRoot()->isHidden());
  QCOMPARE(w.tree->GetFilterNode()->text(0),
           QStringLiteral("Filter: %1 (%2)").arg(text).arg(matches.size()));
  QCOMPARE(w.prompts, 0);
  QVERIFY(w.boxes.boxes.empty());
}

// The tree's Memo menu names the field right after Quick filter, with its
// key, and its item opens the field as Ctrl+K does.
void LiveFilterTest::menuItemOpensTheField() {
  World w;
  QVERIFY(w.Show());
  QMenu* memo = w.frame.GetMenuBar()->GetTreeMemoMenu();
  const QList<QAction*> items = memo->actions();
  QAction* quick = FindMenuCommand(memo, kCmdQuickFilter);
  QAction* item = FindMenuCommand(memo, kCmdLiveFilter);
  QVERIFY(quick && item);
  QCOMPARE(items.indexOf(item), items.indexOf(quick) + 1);
  QCOMPARE(item->text(), QStringLiteral("Live filter"));
  QCOMPARE(item->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Ctrl+K"));
  QVERIFY(item->isEnabled());
  item->trigger();
  QVERIFY(w.filter->isVisible());
  QTRY_VERIFY(w.filter->hasFocus());
  w.Type(QStringLiteral("pancakes"));
  QTRY_COMPARE(w.filter->ShownText(), std::u16string(u"pancakes"));
  QTRY_VERIFY(!w.filter->IsBusy());
  QCOMPARE(w.Matches(), QStringList{"Pancakes"});
}

// A key while a run is under way cancels that run, and what it found never
// shows: the tree only ever shows the matches of the text in the field.
void LiveFilterTest::overtakenRunCancelled() {
  World w;
  QVERIFY(w.Show());
  std::atomic<bool> entered{false};
  std::atomic<bool> sawCancel{false};
  LiveFilter::SetRunHookForTesting(
      [&](std::u16string_view text, const std::atomic<bool>& cancel) {
        if (text != u"plan") return;
        entered = true;
        // Held until the next key cancels it (bounded, should it never come).
        for (int i = 0; i < 20000 && !cancel.load(); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawCancel = cancel.load();
      });
  QStringList shown;
  LiveFilter::SetShownHookForTesting(
      [&](std::u16string_view text) { shown << QString::fromStdU16String(std::u16string(text)); });
  QTest::keyClick(w.window, Qt::Key_K, Qt::ControlModifier);
  w.Type(QStringLiteral("plan"));
  QTRY_VERIFY(entered.load());
  w.Type(QStringLiteral(" meeting"));
  QTRY_COMPARE(w.filter->ShownText(), std::u16string(u"plan meeting"));
  QTRY_VERIFY(!w.filter->IsBusy());
  QVERIFY(sawCancel.load());
  QVERIFY(!shown.contains(QStringLiteral("plan")));
  QCOMPARE(shown.last(), QStringLiteral("plan meeting"));
  QCOMPARE(w.Matches(), QStringList{"Meeting notes"});
}

void LiveFilterTest::enterOpensFirstMatch_data() {
  QTest::addColumn<bool>("twoPanes");
  QTest::addColumn<QString>("text");
  QTest::newRow("one pane") << false << "plan";
  QTest::newRow("two panes, history popup up") << true << "pla";
}

// Enter opens the first match in the editor, which takes the keyboard, also
// when it comes before the matches are there, and keeps the text in the
// field's history. The second row types the start of the text the first
// one left in the history, so Enter meets the history's popup offering it
// (and means the text typed, not the entry offered).
void LiveFilterTest::enterOpensFirstMatch() {
  QFETCH(bool, twoPanes);
  QFETCH(QString, text);
  World w;
  QVERIFY(w.Show());
  if (twoPanes) w.frame.OnCommand(kCmdTwoPane);
  QCOMPARE(w.frame.TwoPanesOn(), twoPanes);
  auto* editor = dynamic_cast<SimpleEditor*>(w.frame.GetDetailsView());
  QVERIFY(editor);
  QTest::keyClick(w.window, Qt::Key_K, Qt::ControlModifier);
  w.Type(text);
  const bool popup = w.filter->completer()->popup()->isVisible();
  QCOMPARE(popup, twoPanes);
  QTest::keyClick(w.window, Qt::Key_Return);
  QTRY_COMPARE(w.frame.ActivePane(), kPaneEditor);
  QTRY_VERIFY(editor->ActiveWindow()->hasFocus());
  QCOMPARE(editor->ActiveWindow()->toPlainText(), QStringLiteral("Budget\nnumbers for the plan\n"));
  HistoryList history;
  LoadHistory(&history, LiveFilter::kHistoryValue);
  QVERIFY(!history.entries.empty());
  QCOMPARE(history.entries.front(), text.toStdU16String());
  // Ctrl+K from the editor goes back to the list with the filter still
  // there, the keyboard in the field and its text selected for a new one.
  QTest::keyClick(w.window, Qt::Key_K, Qt::ControlModifier);
  QTRY_COMPARE(w.frame.ActivePane(), kPaneTree);
  QVERIFY(w.filter->isVisible());
  QTRY_VERIFY(w.filter->hasFocus());
  QCOMPARE(w.filter->selectedText(), text);
  QVERIFY(w.tree->GetFilterNode());
  QCOMPARE(w.Matches(), (QStringList{"Budget", "Meeting notes"}));
  if (twoPanes) w.frame.OnCommand(kCmdTwoPane);
}

// Escape empties the field, hides it and gives back the tree as it was: the
// same node current and nothing of the tree changed by the keys typed.
void LiveFilterTest::escapeRestoresTree() {
  World w;
  QVERIFY(w.Show());
  TreeNode work = ViewsWorld::Child(w.tree->GetNoteRoot(), "Work");
  QVERIFY(work);
  w.tree->ExpandNode(work);
  TreeNode budget = ViewsWorld::Child(work, "Budget");
  QVERIFY(budget);
  w.tree->setCurrentItem(budget);
  QTest::keyClick(w.window, Qt::Key_K, Qt::ControlModifier);
  w.Type(QStringLiteral("milk"));
  // Keys of the tree's table are typing here: Delete deletes no note.
  QTest::keyClick(w.window, Qt::Key_Home);
  QTest::keyClick(w.window, Qt::Key_Delete);
  QTRY_COMPARE(w.filter->ShownText(), std::u16string(u"ilk"));
  QTRY_VERIFY(!w.filter->IsBusy());
  QCOMPARE(w.Matches(), QStringList{"Pancakes"});
  QVERIFY(QFileInfo::exists(hostRoot_ + "/Work/Budget.txt"));

  QTest::keyClick(w.window, Qt::Key_Escape);
  QVERIFY(!w.filter->isVisible());
  QVERIFY(w.filter->text().isEmpty());
  QCOMPARE(w.tree->GetFilterNode(), nullptr);
  QVERIFY(!w.tree->GetNoteRoot()->isHidden());
  QVERIFY(work->isExpanded());
  QCOMPARE(w.tree->currentItem(), budget);
  QVERIFY(w.tree->hasFocus());
  QCOMPARE(w.tree->geometry(), w.frame.Geometry().tree);
  QVERIFY(w.boxes.boxes.empty());

  // Emptying the field by hand shows the tree too, the field staying open.
  QTest::keyClick(w.window, Qt::Key_K, Qt::ControlModifier);
  w.Type(QStringLiteral("plan"));
  QTRY_VERIFY(w.tree->GetFilterNode());
  for (int i = 0; i < 4; ++i) QTest::keyClick(w.window, Qt::Key_Backspace);
  QCOMPARE(w.tree->GetFilterNode(), nullptr);
  QVERIFY(w.filter->isVisible());
  QCOMPARE(w.tree->currentItem(), budget);
}

void LiveFilterTest::encryptedNotes_data() {
  QTest::addColumn<bool>("withPassword");
  QTest::newRow("password held") << true;
  QTest::newRow("no password") << false;
}

// Encrypted notes are searched with the password held and only then; the
// filter never asks for one, and a note the password does not open is left
// out without a word (the password is kept).
void LiveFilterTest::encryptedNotes() {
  QFETCH(bool, withPassword);
  World w;
  QVERIFY(w.Show());
  PasswordManager* pm = w.frame.GetPasswordManager();
  if (withPassword) {
    w.password = u"pw";
    bool cancelled = false;
    SecureBytes held;
    QVERIFY(pm->GetPassword(false, &cancelled, &held));
    w.prompts = 0;
  }
  QTest::keyClick(w.window, Qt::Key_K, Qt::ControlModifier);
  w.Type(QStringLiteral("plan"));
  QTRY_COMPARE(w.filter->ShownText(), std::u16string(u"plan"));
  QTRY_VERIFY(!w.filter->IsBusy());
  const QStringList plain{"Budget", "Meeting notes"};
  const QStringList expected =
      withPassword ? QStringList{"Budget", "Diary", "Meeting notes"} : plain;
  QCOMPARE(w.Matches(), expected);
  QCOMPARE(w.prompts, 0);
  QCOMPARE(pm->HasPassword(), withPassword);
  QVERIFY(w.boxes.boxes.empty());
  if (!withPassword) return;

  // The password times out: the matches it found go with it.
  PassIdleMinutes(w.frame, 6);
  QVERIFY(!pm->HasPassword());
  QTRY_COMPARE(w.Matches(), plain);
  QCOMPARE(w.prompts, 0);
}

QTEST_MAIN(LiveFilterTest)
#include "tst_livefilter.moc"
