// The views inside the real main frame, driven by keys through the program's
// event hook: a note typed and saved, encrypted from the tree, opened, and
// saved as a new encrypted note when the password times out.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "ViewsTestSupport.h"
#include "crypt/CryptManager.h"
#include "foundation/Strings.h"
#include "shell/AppEventHook.h"
#include "shell/MainFrame.h"
#include "ui/ModalMessageBox.h"

class MainFrameViewsTest : public QObject {
  Q_OBJECT

  // A private registry and root with a folder "Diary" holding the given notes
  // (each "Name.txt" holds "Name" and a line "text"), settings saved with a
  // five-minute password time-out and the given "UseTwoPane".
  struct DiaryRoot {
    QTemporaryDir tmp;
    QString hostRoot = tmp.filePath(QStringLiteral("root"));

    bool Prepare(std::uint32_t useTwoPane, std::initializer_list<const char*> notes = {}) {
      if (!tmp.isValid()) return false;
      qputenv("NERLO_REGISTRY", tmp.filePath(QStringLiteral("registry.reg")).toLocal8Bit());
      MessageTable::Instance().Reset();
      if (!QDir().mkpath(hostRoot + "/Diary")) return false;
      for (const char* name : notes) {
        QFile note(hostRoot + "/Diary/" + name);
        if (!note.open(QIODevice::WriteOnly)) return false;
        if (note.write(QByteArray(name).chopped(4) + "\r\ntext") < 0) return false;
      }
      Property& p = Property::Instance();
      p = Property();
      bool firstRun = false;
      if (!p.Load(&firstRun)) return false;
      p.topDir = FromHostPath(hostRoot.toStdString());
      p.passTimeOut = 5;
      p.useTwoPane = useTwoPane;
      return p.Save();
    }
  };
  // The frame's tree and editor, and the tree's "Diary" node (null members
  // when one is missing).
  struct DiaryPanes {
    MemoSelectView* tree;
    SimpleEditor* editor;
    TreeNode diary;
  };
  static DiaryPanes FindDiaryPanes(MainFrame& frame) {
    MemoSelectView* tree = frame.GetSelectView();
    return {tree, dynamic_cast<SimpleEditor*>(frame.GetDetailsView()),
            tree ? ViewsWorld::Child(tree->GetNoteRoot(), "Diary") : TreeNode{}};
  }
  static bool ShowFrame(MainFrame& frame, QSize size) {
    frame.resize(size);
    if (!frame.Create()) return false;
    frame.show();
    frame.activateWindow();
    return QTest::qWaitForWindowActive(&frame);
  }
  // Answers the password dialogs (dialog 105) as they come up, in turn with
  // `answers` ("" cancels), and records the notice line and the password
  // field's label of each.
  struct PasswordAnswers {
    QStringList answers;
    QStringList notices, labels;
    qsizetype asked = 0;
    std::function<void()> poll;
    QObject context;  // no poll outlives the answers

    explicit PasswordAnswers(QStringList typed) : answers(std::move(typed)) {
      poll = [this] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || d->objectName() != QStringLiteral("Dialog105")) {
          QTimer::singleShot(10, &context, poll);
          return;
        }
        auto* notice = d->findChild<QLabel*>(QStringLiteral("c1010"));
        notices << (notice && !notice->isHidden() ? notice->text() : QString());
        auto* label = d->findChild<QLabel*>(QStringLiteral("c1008"));
        auto* field = d->findChild<QLineEdit*>(QStringLiteral("c1001"));
        labels << (label && label->buddy() == field ? label->text() : QString());
        const QString answer = answers.value(asked++);
        if (answer.isEmpty()) {
          QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("c2")), Qt::LeftButton);
          return;
        }
        QTest::keyClicks(field, answer);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("c1")), Qt::LeftButton);
        if (asked < answers.size()) QTimer::singleShot(10, &context, poll);
      };
      QTimer::singleShot(0, &context, poll);
    }
  };
  // Lets the clock run `minutes` ahead of now for one time-out check.
  static void PassIdleMinutes(MainFrame& frame, unsigned minutes) {
    SetClockForTesting(nullptr);
    const FILETIME later = GetSystemTimeAsFileTime() + minutes * 60ull * 10000000ull;
    SetClockForTesting([later] { return later; });
    frame.GetPasswordManager()->CheckTimeout();
    SetClockForTesting(nullptr);
  }

 private slots:
  void noteLifeInTheFrame();
  void encryptedPreviewClearedOnTimeout();
  void previewEditsKept_data();
  void previewEditsKept();
  void bigNotePreviewWaitsForRest_data();
  void bigNotePreviewWaitsForRest();
  void readOnlyShownInTitle();
  void wrongPasswordAskedAgain_data();
  void wrongPasswordAskedAgain();
  void folderDecryptionAsksAgain_data();
  void folderDecryptionAsksAgain();
};

void MainFrameViewsTest::noteLifeInTheFrame() {
  DiaryRoot root;
  QVERIFY(root.Prepare(0));
  const QString& hostRoot = root.hostRoot;
  BoxScript boxes;
  std::deque<std::u16string> passwords;
  SetModalFlag(false);

  MainFrame frame;
  AppEventHook hook(&frame);
  QVERIFY(ShowFrame(frame, QSize(480, 640)));
  // Keys go to the window, as the system delivers them, so the program's
  // event hook sees them first; the focused pane gets what it leaves.
  QWindow* window = frame.windowHandle();
  auto press = [window](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(window, key, mods);
  };
  auto type = [window](const QString& text) {
    for (QChar c : text) QTest::keyClick(window, c.toLatin1());
  };
  frame.GetPasswordManager()->SetPrompt([&passwords](bool, SecureText& password) {
    if (passwords.empty()) return IDCANCEL;
    password.assign(passwords.front().data(), passwords.front().size());
    passwords.pop_front();
    return IDOK;
  });
  auto [tree, editor, diary] = FindDiaryPanes(frame);
  QVERIFY(tree && editor);
  QVERIFY(diary);

  // A new note in the selected folder: Ctrl+N, type, Escape, answer Yes.
  tree->setCurrentItem(diary);
  press(Qt::Key_N, Qt::ControlModifier);
  QCOMPARE(frame.ActivePane(), kPaneEditor);
  type(QStringLiteral("Monday"));
  press(Qt::Key_Return);
  type(QStringLiteral("rain"));
  press(Qt::Key_Escape);
  QTRY_COMPARE(frame.ActivePane(), kPaneTree);
  QFile saved(hostRoot + "/Diary/Monday.txt");
  QVERIFY(saved.open(QIODevice::ReadOnly));
  QCOMPARE(saved.readAll(), QByteArray("Monday\r\nrain"));
  saved.close();
  TreeNode monday = tree->currentItem();
  QVERIFY(monday);
  QCOMPARE(monday->text(0), QStringLiteral("Monday"));

  // Ctrl+E encrypts it with the scripted password.
  passwords.push_back(u"pw");
  press(Qt::Key_E, Qt::ControlModifier);
  QVERIFY(QFileInfo::exists(hostRoot + "/Diary/Monday.chi"));
  QVERIFY(!QFileInfo::exists(hostRoot + "/Diary/Monday.txt"));
  monday = tree->currentItem();
  QCOMPARE(tree->NodeImage(monday), kImageCryptNote);

  // Open it (Enter), change it, and let the idle time pass.
  press(Qt::Key_Return);
  QTRY_COMPARE(frame.ActivePane(), kPaneEditor);
  QCOMPARE(editor->ActiveWindow()->toPlainText(), QStringLiteral("Monday\nrain"));
  press(Qt::Key_End, Qt::ControlModifier);
  type(QStringLiteral(" and wind"));
  PassIdleMinutes(frame, 6);

  QVERIFY(!frame.GetPasswordManager()->HasPassword());
  QCOMPARE(editor->GetLocation(), nullptr);
  QCOMPARE(frame.windowTitle(), QStringLiteral("Nerlo"));
  QVERIFY(editor->ActiveWindow()->toPlainText().isEmpty());
  QCOMPARE(QDir(hostRoot + "/Diary").entryList(QDir::Files, QDir::Name),
           (QStringList{"Monday(1).chi", "Monday.chi"}));
  QVERIFY(ViewsWorld::Child(diary, "Monday(1)"));

  // The new note holds the changes.
  passwords.push_back(u"pw");
  frame.SwitchPane(kPaneTree);
  tree->setCurrentItem(ViewsWorld::Child(diary, "Monday(1)"));
  press(Qt::Key_Return);
  QTRY_COMPARE(frame.ActivePane(), kPaneEditor);
  QCOMPARE(editor->ActiveWindow()->toPlainText(), QStringLiteral("Monday\nrain and wind"));
  QVERIFY(!boxes.Shown(15));
  frame.GetPasswordManager()->ForgetPassword();
}

// Two panes, the tree active and an encrypted note previewed beside it: when
// the password times out, its decrypted text leaves the screen with it.
void MainFrameViewsTest::encryptedPreviewClearedOnTimeout() {
  DiaryRoot root;
  QVERIFY(root.Prepare(8, {"A.txt", "Secret.txt"}));
  const QString& hostRoot = root.hostRoot;
  BoxScript boxes;
  SetModalFlag(false);
  MainFrame frame;
  AppEventHook hook(&frame);
  QVERIFY(ShowFrame(frame, QSize(640, 480)));
  QWindow* window = frame.windowHandle();
  frame.GetPasswordManager()->SetPrompt([](bool, SecureText& password) {
    password.assign(u"pw", 2);
    return IDOK;
  });
  auto [tree, editor, diary] = FindDiaryPanes(frame);
  QVERIFY(tree && editor);
  QVERIFY(diary);
  tree->expandItem(diary);
  tree->setCurrentItem(ViewsWorld::Child(diary, "Secret"));
  tree->setFocus();
  QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
  QTRY_VERIFY(QFileInfo::exists(hostRoot + "/Diary/Secret.chi"));
  // Away and back with the arrow keys: the tree previews the encrypted note.
  QTest::keyClick(window, Qt::Key_Up);
  QTest::keyClick(window, Qt::Key_Down);
  QCOMPARE(frame.ActivePane(), kPaneTree);
  QTRY_COMPARE(editor->ActiveWindow()->toPlainText(), QStringLiteral("Secret\ntext"));

  PassIdleMinutes(frame, 6);

  QVERIFY(!frame.GetPasswordManager()->HasPassword());
  QCOMPARE(editor->GetLocation(), nullptr);
  QVERIFY(editor->ActiveWindow()->toPlainText().isEmpty());
  // Nothing was modified, so nothing new was written.
  QCOMPARE(QDir(hostRoot + "/Diary").entryList(QDir::Files, QDir::Name),
           (QStringList{"A.txt", "Secret.chi"}));
}

void MainFrameViewsTest::previewEditsKept_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("click");  // B chosen with the mouse instead of Down
  for (bool click : {false, true}) {
    const char* by = click ? ", clicked" : "";
    QTest::addRow("yes: saved%s", by) << IDYES << click;
    QTest::addRow("no: dropped%s", by) << IDNO << click;
    QTest::addRow("cancel: kept in the editor%s", by) << IDCANCEL << click;
  }
}

// Two panes: text typed into the note previewed beside the tree meets the
// save question when another note is selected.
void MainFrameViewsTest::previewEditsKept() {
  QFETCH(int, answer);
  QFETCH(bool, click);
  DiaryRoot root;
  QVERIFY(root.Prepare(1, {"A.txt", "B.txt"}));
  const QString& hostRoot = root.hostRoot;
  BoxScript boxes;
  boxes.answers.push_back(answer);
  SetModalFlag(false);
  MainFrame frame;
  AppEventHook hook(&frame);
  QVERIFY(ShowFrame(frame, QSize(640, 480)));
  QWindow* window = frame.windowHandle();
  auto [tree, editor, diary] = FindDiaryPanes(frame);
  QVERIFY(tree && editor);
  QVERIFY(diary);
  tree->expandItem(diary);
  tree->setCurrentItem(diary);
  tree->setFocus();
  QTest::keyClick(window, Qt::Key_Down);
  QTRY_COMPARE(editor->ActiveWindow()->toPlainText(), QStringLiteral("A\ntext"));
  QTest::keyClick(editor->ActiveWindow(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(editor->ActiveWindow(), QStringLiteral(" more"));
  QVERIFY(editor->IsModified());

  tree->setFocus();
  if (click) {
    TreeNode b = tree->itemBelow(tree->currentItem());
    QVERIFY(b);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(b).center());
  } else {
    QTest::keyClick(window, Qt::Key_Down);
  }
  QCOMPARE(boxes.boxes.size(), std::size_t(1));
  QVERIFY(boxes.Shown(30));
  QFile a(hostRoot + "/Diary/A.txt");
  QVERIFY(a.open(QIODevice::ReadOnly));
  const QByteArray onDisk = a.readAll();
  if (answer == IDCANCEL) {
    QCOMPARE(onDisk, QByteArray("A\r\ntext"));
    QVERIFY(editor->IsModified());
    QVERIFY(editor->ActiveWindow()->toPlainText().contains(QStringLiteral(" more")));
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("A"));
    // The row shown selected is the note kept, not the one pressed.
    QTRY_COMPARE(tree->selectedItems(), QList<QTreeWidgetItem*>{tree->currentItem()});
    return;
  }
  QCOMPARE(onDisk.contains(" more"), answer == IDYES);
  QTRY_COMPARE(editor->ActiveWindow()->toPlainText(), QStringLiteral("B\ntext"));
  QVERIFY(!editor->IsModified());
  QCOMPARE(tree->currentItem()->text(0), QStringLiteral("B"));
}

void MainFrameViewsTest::bigNotePreviewWaitsForRest_data() {
  QTest::addColumn<QString>("keys");  // after A is shown: D down, U up, R Return
  QTest::addColumn<QStringList>("shownAtOnce");
  QTest::addColumn<QStringList>("shownAfterRest");
  const QString b = QStringLiteral("B long note past the size");
  const QString d = QStringLiteral("D long note past the size");
  QTest::newRow("rests on a big note") << "D" << QStringList{} << QStringList{b};
  QTest::newRow("passes a big note") << "DD" << QStringList{"C"} << QStringList{"C"};
  QTest::newRow("big, small, big: the last one") << "DDD" << QStringList{"C"}
                                                 << QStringList{"C", d};
  QTest::newRow("there and back") << "DU" << QStringList{"A"} << QStringList{"A"};
  QTest::newRow("Return opens it at once") << "DR" << QStringList{b} << QStringList{b};
}

// Two panes: a big note is shown beside the tree only once the selection
// rests on it; a selection that moved on before is never overtaken by it.
void MainFrameViewsTest::bigNotePreviewWaitsForRest() {
  QFETCH(QString, keys);
  QFETCH(QStringList, shownAtOnce);
  QFETCH(QStringList, shownAfterRest);
  DiaryRoot root;
  QVERIFY(root.Prepare(1, {"A.txt", "B long note past the size.txt", "C.txt",
                           "D long note past the size.txt"}));
  BoxScript boxes;
  SetModalFlag(false);
  MainFrame::SetDeferredPreviewForTesting(20, 50);
  struct Restore {
    ~Restore() { MainFrame::SetDeferredPreviewForTesting(0, 0); }
  } restore;
  MainFrame frame;
  AppEventHook hook(&frame);
  QVERIFY(ShowFrame(frame, QSize(640, 480)));
  QWindow* window = frame.windowHandle();
  auto [tree, editor, diary] = FindDiaryPanes(frame);
  QVERIFY(tree && editor);
  QVERIFY(diary);
  tree->expandItem(diary);
  tree->setCurrentItem(diary);
  tree->setFocus();
  QTest::keyClick(window, Qt::Key_Down);
  QCOMPARE(editor->ActiveWindow()->toPlainText(), QStringLiteral("A\ntext"));

  // Every text the editor shows from here on, by its first line.
  QStringList shown;
  for (EditWindow* w : {editor->WrapWindow(), editor->NoWrapWindow()}) {
    connect(w, &QPlainTextEdit::textChanged, this, [w, &shown] {
      const QString text = w->toPlainText();
      if (!text.isEmpty()) shown << text.section(QLatin1Char('\n'), 0, 0);
    });
  }
  for (QChar key : keys) {
    QTest::keyClick(window, key == u'D'   ? Qt::Key_Down
                            : key == u'U' ? Qt::Key_Up
                                          : Qt::Key_Return);
  }
  QCOMPARE(shown, shownAtOnce);
  QTRY_VERIFY(!frame.PreviewPending());
  QCoreApplication::processEvents();
  QCOMPARE(shown, shownAfterRest);
  QCOMPARE(editor->ActiveWindow()->toPlainText().section(QLatin1Char('\n'), 0, 0),
           shownAfterRest.last());
  QCOMPARE(tree->currentItem()->text(0), shownAfterRest.last());
}

// Ctrl+B shows and hides the read-only mark in the title.
void MainFrameViewsTest::readOnlyShownInTitle() {
  DiaryRoot root;
  QVERIFY(root.Prepare(0, {"Plan.txt"}));
  BoxScript boxes;
  SetModalFlag(false);
  MainFrame frame;
  AppEventHook hook(&frame);
  QVERIFY(ShowFrame(frame, QSize(480, 640)));
  frame.OpenNote(u"nerlo://default/Diary/Plan.txt", kOpenNoteForce);
  QCOMPARE(frame.windowTitle(), QStringLiteral("Plan"));
  QTest::keyClick(frame.windowHandle(), Qt::Key_B, Qt::ControlModifier);
  QCOMPARE(frame.windowTitle(), QStringLiteral("Plan ") + QString::fromStdU16String(std::u16string(Msg(296))));
  QTest::keyClick(frame.windowHandle(), Qt::Key_B, Qt::ControlModifier);
  QCOMPARE(frame.windowTitle(), QStringLiteral("Plan"));
}

QTEST_MAIN(MainFrameViewsTest)
void MainFrameViewsTest::wrongPasswordAskedAgain_data() {
  QTest::addColumn<QStringList>("answers");  // typed into each password dialog; "" cancels
  QTest::addColumn<bool>("opened");
  QTest::newRow("wrong, then right") << QStringList{"nope", "pw"} << true;
  QTest::newRow("wrong, wrong, then right") << QStringList{"nope", "nix", "pw"} << true;
  QTest::newRow("wrong, then Cancel") << QStringList{"nope", ""} << false;
}

// Opening an encrypted note with a wrong password: the dialog comes back
// saying so, with its fields labelled, until the right one or Cancel.
void MainFrameViewsTest::wrongPasswordAskedAgain() {
  QFETCH(QStringList, answers);
  QFETCH(bool, opened);
  DiaryRoot root;
  QVERIFY(root.Prepare(0, {"A.txt"}));
  CryptManager crypt;
  QVERIFY(crypt.Init("pw", 2));
  QVERIFY(crypt.EncryptAndStore("Secret\r\ntext", 12,
                                FromHostPath((root.hostRoot + "/Diary/Secret.chi").toStdString())));
  BoxScript boxes;
  SetModalFlag(false);
  MainFrame frame;
  AppEventHook hook(&frame);
  QVERIFY(ShowFrame(frame, QSize(480, 640)));
  PasswordAnswers dialogs(answers);
  const QString uri = QStringLiteral("nerlo://default/Diary/Secret.chi");
  frame.OpenNote(uri.toStdU16String(), kOpenNoteForce);
  QCOMPARE(dialogs.asked, answers.size());
  QStringList wanted{QString()};
  while (wanted.size() < answers.size()) wanted << ToQ(Msg(kMsgWrongPasswordAgain));
  QCOMPARE(dialogs.notices, wanted);
  QCOMPARE(dialogs.labels,
           QStringList(QList<QString>(answers.size(), ToQ(Msg(kMsgPasswordLabel)))));
  auto* editor = dynamic_cast<SimpleEditor*>(frame.GetDetailsView());
  QVERIFY(editor);
  const char16_t* shown = editor->GetLocation();
  QCOMPARE(shown ? QString::fromStdU16String(shown) : QString(), opened ? uri : QString());
  if (opened) QCOMPARE(editor->ActiveWindow()->toPlainText(), QStringLiteral("Secret\ntext"));
  QCOMPARE(frame.GetPasswordManager()->HasPassword(), opened);
}

void MainFrameViewsTest::folderDecryptionAsksAgain_data() {
  QTest::addColumn<QStringList>("answers");  // typed into each password dialog; "" cancels
  QTest::addColumn<bool>("decrypted");
  QTest::newRow("wrong, then right") << QStringList{"nope", "pw"} << true;
  QTest::newRow("wrong, wrong, Cancel") << QStringList{"nope", "nix", ""} << false;
}

// Decrypting a folder with a wrong password: the first note asks again,
// saying the password was wrong and naming the note; the right one decrypts
// it and the rest. Cancel ends the operation there, no note decrypted and
// no further note asking.
void MainFrameViewsTest::folderDecryptionAsksAgain() {
  QFETCH(QStringList, answers);
  QFETCH(bool, decrypted);
  DiaryRoot root;
  QVERIFY(root.Prepare(0));
  CryptManager crypt;
  QVERIFY(crypt.Init("pw", 2));
  for (const char* name : {"Alpha", "Beta"}) {
    const QByteArray text = QByteArray(name) + "\r\ntext";
    QVERIFY(crypt.EncryptAndStore(
        text.data(), static_cast<std::size_t>(text.size()),
        FromHostPath((root.hostRoot + "/Diary/" + name + ".chi").toStdString())));
  }
  BoxScript boxes;
  SetModalFlag(false);
  MainFrame frame;
  AppEventHook hook(&frame);
  QVERIFY(ShowFrame(frame, QSize(480, 640)));
  auto [tree, editor, diary] = FindDiaryPanes(frame);
  QVERIFY(tree && diary);
  tree->setCurrentItem(diary);
  PasswordAnswers dialogs(answers);
  frame.OnCommand(kCmdDecrypt);
  QCOMPARE(dialogs.asked, answers.size());
  // The folder is asked for first; then the note the walk met first (the
  // listing's order), again and again.
  const auto wrongAt = [](const char16_t* note) {
    return ToQ(Msg(kMsgWrongPasswordAgain)) + QLatin1Char('\n') +
           ToQ(FormatW(Msg(kMsgPasswordFor), {std::u16string(note)}));
  };
  QCOMPARE(dialogs.notices.size(), answers.size());
  QCOMPARE(dialogs.notices.first(), ToQ(FormatW(Msg(kMsgPasswordFor), {std::u16string(u"Diary")})));
  const QString again = dialogs.notices.value(1);
  QVERIFY2(again == wrongAt(u"Diary/Alpha.chi") || again == wrongAt(u"Diary/Beta.chi"),
           qPrintable(again));
  for (qsizetype i = 2; i < dialogs.notices.size(); ++i) QCOMPARE(dialogs.notices[i], again);
  const QStringList files = QDir(root.hostRoot + "/Diary").entryList(QDir::Files, QDir::Name);
  QCOMPARE(files, decrypted ? QStringList({"Alpha.txt", "Beta.txt"})
                            : QStringList({"Alpha.chi", "Beta.chi"}));
  QCOMPARE(boxes.Shown(kMsgSomeNotDecrypted), !decrypted);
  QCOMPARE(frame.GetPasswordManager()->HasPassword(), decrypted);
  frame.GetPasswordManager()->ForgetPassword();
}

#include "tst_mainframeviews.moc"
