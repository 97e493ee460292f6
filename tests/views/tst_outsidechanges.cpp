// Other programs change the notes the running frame shows: the editor asks
// before it saves over a file changed or removed on disk and shows an
// unchanged note again as it is now; the tree follows notes and folders
// added, removed and renamed in the folders it shows; F5 reads the selected
// folder by hand.
#include <QApplication>
#include <QtTest>
#include <cstdio>

#include "ViewsTestSupport.h"
#include "crypt/CryptManager.h"
#include "shell/AppEventHook.h"
#include "shell/MainFrame.h"
#include "ui/ModalMessageBox.h"

namespace {

// A private registry and root with "Diary/Plan.txt" ("Plan", "text"),
// "Diary/Todo.txt" and "Diary/Sub/Deep.txt", settings saved so that the frame
// starts without its first-run dialog.
struct World : PrivateRoot {
  explicit World(std::uint32_t useTwoPane) {
    WriteFile("Diary/Plan.txt", "Plan\r\ntext");
    WriteFile("Diary/Todo.txt", "Todo\r\ntext");
    WriteFile("Diary/Sub/Deep.txt", "Deep\r\ntext");
    Property& p = Property::Instance();
    bool firstRun = false;
    QVERIFY(p.Load(&firstRun));
    p.topDir = root;
    p.passTimeOut = 5;
    p.useTwoPane = useTwoPane;
    QVERIFY(p.Save());
    SetModalFlag(false);
  }

  // Another program's save: a new file renamed over the note (as sync tools
  // and most editors do), or the note written again in place.
  void WriteOutside(const QString& rel, const QByteArray& bytes, bool inPlace) {
    if (inPlace) {
      WriteFile(rel, bytes);
      return;
    }
    WriteFile(rel + ".sync", bytes);
    QCOMPARE(std::rename(qPrintable(HostFile(rel + ".sync")), qPrintable(HostFile(rel))), 0);
  }
  // Encrypts `bytes` with `password` into `rel`, as another copy would.
  void WriteEncrypted(const QString& rel, const QByteArray& bytes, const QByteArray& password) {
    CryptManager crypt;
    QVERIFY(crypt.Init(password.data(), password.size()));
    const QString temp = HostFile(rel + ".sync");
    QVERIFY(crypt.EncryptAndStore(bytes.data(), bytes.size(), FromHostPath(temp.toStdString())));
    QCOMPARE(std::rename(qPrintable(temp), qPrintable(HostFile(rel))), 0);
  }
  QByteArray Read(const QString& rel) const {
    QFile f(HostFile(rel));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
  }
  QStringList Files(const QString& rel) const {
    return QDir(HostFile(rel)).entryList(QDir::Files, QDir::Name);
  }
};

bool ShowFrame(MainFrame& frame) {
  frame.resize(800, 600);
  if (!frame.Create()) return false;
  frame.show();
  frame.activateWindow();
  return QTest::qWaitForWindowActive(&frame);
}

// Keys go to the window, so the program's event hook sees them first.
void Press(MainFrame& frame, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyClick(frame.windowHandle(), key, mods);
}
void Type(MainFrame& frame, const QString& text) {
  for (QChar c : text) QTest::keyClick(frame.windowHandle(), c.toLatin1());
}

QString Shown(MainFrame& frame) {
  return dynamic_cast<SimpleEditor*>(frame.GetDetailsView())->ActiveWindow()->toPlainText();
}
QString Location(MainFrame& frame) {
  const char16_t* location = frame.GetDetailsView()->GetLocation();
  return location ? ToQ(location) : QString();
}

// Opens Diary's note `label` from the tree with Enter.
TreeNode OpenFromTree(MainFrame& frame, const QString& label) {
  MemoSelectView* tree = frame.GetSelectView();
  TreeNode diary = ViewsWorld::Child(tree->GetNoteRoot(), "Diary");
  if (!diary) return nullptr;
  tree->ExpandNode(diary);
  TreeNode note = ViewsWorld::Child(diary, label);
  if (!note) return nullptr;
  tree->setCurrentItem(note);
  tree->setFocus();
  Press(frame, Qt::Key_Return);
  return note;
}

}  // namespace

class OutsideChangesTest : public QObject {
  Q_OBJECT

 private slots:
  void saveAsksAboutTheDisk_data();
  void saveAsksAboutTheDisk();
  void unchangedNoteShownAgain_data();
  void unchangedNoteShownAgain();
  void treeFollowsTheDisk_data();
  void treeFollowsTheDisk();
  void f5ReadsTheFolderByHand();
};

void OutsideChangesTest::saveAsksAboutTheDisk_data() {
  QTest::addColumn<bool>("removed");  // removed on disk, else changed
  QTest::addColumn<int>("answer");
  QTest::addColumn<QByteArray>("planAfter");
  QTest::addColumn<QString>("shownAfter");
  QTest::addColumn<bool>("modifiedAfter");
  QTest::addColumn<QStringList>("filesAfter");
  QTest::addColumn<QString>("locationAfter");

  const QByteArray theirs("Plan\r\ntheirs");
  const QByteArray mine("Plan\r\ntext mine");
  const QString plan = "nerlo://default/Diary/Plan.txt";
  const QStringList both{"Plan.txt", "Todo.txt"};
  QTest::newRow("reload: the disk's text, typing gone")
      << false << IDCHOICE1 + 0 << theirs << "Plan\ntheirs" << false << both << plan;
  QTest::newRow("overwrite") << false << IDCHOICE1 + 1 << mine << "Plan\ntext mine" << false << both
                             << plan;
  QTest::newRow("save as a new note beside it")
      << false << IDCHOICE1 + 2 << theirs << "Plan\ntext mine" << false
      << QStringList{"Plan(1).txt", "Plan.txt", "Todo.txt"} << "nerlo://default/Diary/Plan(1).txt";
  QTest::newRow("cancel: nothing saved, typing kept")
      << false << IDCANCEL << theirs << "Plan\ntext mine" << true << both << plan;
  QTest::newRow("removed, saved again")
      << true << IDYES << mine << "Plan\ntext mine" << false << both << plan;
  QTest::newRow("removed, not saved") << true << IDNO << QByteArray("(none)") << "Plan\ntext mine"
                                      << true << QStringList{"Todo.txt"} << plan;
}

void OutsideChangesTest::saveAsksAboutTheDisk() {
  QFETCH(bool, removed);
  QFETCH(int, answer);
  World world(0);
  BoxScript boxes;
  MainFrame frame;
  AppEventHook hook(&frame);
  QVERIFY(ShowFrame(frame));
  QVERIFY(OpenFromTree(frame, "Plan"));
  QTRY_COMPARE(frame.ActivePane(), kPaneEditor);
  Press(frame, Qt::Key_End, Qt::ControlModifier);
  Type(frame, " mine");

  if (removed) {
    QVERIFY(QFile::remove(world.HostFile("Diary/Plan.txt")));
  } else {
    world.WriteOutside("Diary/Plan.txt", "Plan\r\ntheirs", false);
  }
  boxes.answers.push_back(answer);
  Press(frame, Qt::Key_S, Qt::ControlModifier);

  QCOMPARE(boxes.boxes.size(), std::size_t{1});
  const ShownBox& box = boxes.boxes.front();
  QCOMPARE(box.text, std::u16string(Msg(removed ? kMsgRemovedOnDisk : kMsgChangedOnDisk)));
  QCOMPARE(box.type & 0xFu, removed ? MB_YESNO : MB_CHOICES);
  QTEST(world.Read("Diary/Plan.txt"), "planAfter");
  QTEST(Shown(frame), "shownAfter");
  QTEST(frame.GetDetailsView()->IsModified(), "modifiedAfter");
  QTEST(world.Files("Diary"), "filesAfter");
  QTEST(Location(frame), "locationAfter");
  if (answer == IDCHOICE1 + 2) {
    QCOMPARE(world.Read("Diary/Plan(1).txt"), QByteArray("Plan\r\ntext mine"));
    QVERIFY(ViewsWorld::Child(ViewsWorld::Child(frame.GetSelectView()->GetNoteRoot(), "Diary"),
                              "Plan(1)"));
  }
  // Whatever was answered, the next save of the same text asks nothing more.
  if (!frame.GetDetailsView()->IsModified()) {
    Type(frame, "!");
    Press(frame, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(boxes.boxes.size(), std::size_t{1});
  }
}

void OutsideChangesTest::unchangedNoteShownAgain_data() {
  QTest::addColumn<bool>("encrypted");
  QTest::addColumn<bool>("inPlace");
  QTest::newRow("renamed over it") << false << false;
  QTest::newRow("written in place") << false << true;
  QTest::newRow("encrypted, with the password held") << true << false;
}

// The watcher's report reloads a note the editor holds no changes of, with
// no question and no password asked.
void OutsideChangesTest::unchangedNoteShownAgain() {
  QFETCH(bool, encrypted);
  QFETCH(bool, inPlace);
  World world(0);
  BoxScript boxes;
  if (encrypted) {
    QVERIFY(QFile::remove(world.HostFile("Diary/Plan.txt")));
    world.WriteEncrypted("Diary/Plan.chi", "Plan\r\ntext", "pw");
  }
  const QString file = encrypted ? "Diary/Plan.chi" : "Diary/Plan.txt";
  MainFrame frame;
  AppEventHook hook(&frame);
  QVERIFY(ShowFrame(frame));
  int prompts = 0;
  frame.GetPasswordManager()->SetPrompt([&prompts](bool, SecureText& password) {
    ++prompts;
    password.assign(u"pw", 2);
    return IDOK;
  });
  QVERIFY(OpenFromTree(frame, "Plan"));
  QTRY_COMPARE(Shown(frame), QStringLiteral("Plan\ntext"));
  const int promptsAtOpen = prompts;

  const QByteArray now("Plan\r\ntheirs, a longer text");
  if (encrypted) {
    world.WriteEncrypted(file, now, "pw");
  } else {
    world.WriteOutside(file, now, inPlace);
  }
  QTRY_COMPARE(Shown(frame), QStringLiteral("Plan\ntheirs, a longer text"));
  QVERIFY(!frame.GetDetailsView()->IsModified());
  QCOMPARE(prompts, promptsAtOpen);
  QVERIFY(boxes.boxes.empty());
  // A save now writes over the version shown, without a question.
  Type(frame, "!");
  Press(frame, Qt::Key_S, Qt::ControlModifier);
  QVERIFY(boxes.boxes.empty());
  QVERIFY(!frame.GetDetailsView()->IsModified());
}

void OutsideChangesTest::treeFollowsTheDisk_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<QStringList>("diaryAfter");
  QTest::addColumn<QString>("subAfter");  // the label Deep's folder has then
  QTest::newRow("note added") << "add" << QStringList{"Sub", "Fresh", "Plan", "Todo"} << "Sub";
  QTest::newRow("note removed") << "remove" << QStringList{"Sub", "Plan"} << "Sub";
  QTest::newRow("folder added") << "mkdir" << QStringList{"New", "Sub", "Plan", "Todo"} << "Sub";
  QTest::newRow("folder renamed") << "rename" << QStringList{"Moved", "Plan", "Todo"} << "Moved";
}

// With two panes: Deep is selected and shown beside the tree while another
// program changes Diary; the tree follows, Deep stays selected and open,
// and the editor follows Deep when its folder is renamed.
void OutsideChangesTest::treeFollowsTheDisk() {
  QFETCH(QString, change);
  QFETCH(QStringList, diaryAfter);
  QFETCH(QString, subAfter);
  World world(1);
  BoxScript boxes;
  MainFrame frame;
  AppEventHook hook(&frame);
  QVERIFY(ShowFrame(frame));
  MemoSelectView* tree = frame.GetSelectView();
  TreeNode diary = ViewsWorld::Child(tree->GetNoteRoot(), "Diary");
  QVERIFY(diary);
  tree->ExpandNode(diary);
  TreeNode sub = ViewsWorld::Child(diary, "Sub");
  QVERIFY(sub);
  tree->ExpandNode(sub);
  TreeNode deep = ViewsWorld::Child(sub, "Deep");
  QVERIFY(deep);
  tree->setCurrentItem(deep);
  frame.OpenNote(u"nerlo://default/Diary/Sub/Deep.txt", 0);
  QCOMPARE(Shown(frame), QStringLiteral("Deep\ntext"));
  QVERIFY(tree->WatchedFolders().contains(world.HostFile("Diary/Sub")));

  if (change == "add") world.WriteFile("Diary/Fresh.txt", "Fresh\r\nnew");
  if (change == "remove") QVERIFY(QFile::remove(world.HostFile("Diary/Todo.txt")));
  if (change == "mkdir") QVERIFY(QDir().mkdir(world.HostFile("Diary/New")));
  if (change == "rename") {
    QCOMPARE(std::rename(qPrintable(world.HostFile("Diary/Sub")),
                         qPrintable(world.HostFile("Diary/Moved"))),
             0);
  }
  QTRY_COMPARE(ViewsWorld::Labels(diary), diaryAfter);
  TreeNode current = tree->currentItem();
  QVERIFY(current && current->parent());
  QCOMPARE(current->text(0), QStringLiteral("Deep"));
  QCOMPARE(current->parent()->text(0), subAfter);
  QVERIFY(current->parent()->isExpanded());
  QCOMPARE(Location(frame), "nerlo://default/Diary/" + subAfter + "/Deep.txt");
  QVERIFY(tree->WatchedFolders().contains(world.HostFile("Diary/" + subAfter)));
  QVERIFY(boxes.boxes.empty());
}

// F5 reads the selected folder at once, offering back the copy an earlier
// version's interrupted save left there, which no watcher report does.
void OutsideChangesTest::f5ReadsTheFolderByHand() {
  World world(0);
  BoxScript boxes;
  MainFrame frame;
  AppEventHook hook(&frame);
  QVERIFY(ShowFrame(frame));
  MemoSelectView* tree = frame.GetSelectView();
  TreeNode diary = ViewsWorld::Child(tree->GetNoteRoot(), "Diary");
  QVERIFY(diary);
  tree->ExpandNode(diary);
  tree->setCurrentItem(ViewsWorld::Child(diary, "Plan"));
  tree->setFocus();
  world.WriteFile("Diary/Plan.txt.tmp", "Plan\r\nkept copy");
  world.WriteFile("Diary/Fresh.txt", "Fresh\r\nnew");

  Press(frame, Qt::Key_F5);
  QCOMPARE(ViewsWorld::Labels(diary), (QStringList{"Sub", "Fresh", "Plan", "Plan(1)", "Todo"}));
  QCOMPARE(world.Read("Diary/Plan(1).txt"), QByteArray("Plan\r\nkept copy"));
  QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Plan"));
}

QTEST_MAIN(OutsideChangesTest)
#include "tst_outsidechanges.moc"
