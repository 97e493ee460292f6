// The application-wide hook: the action-key pairs, "DisableExtraActionButton",
// the accelerator table of each pane, and the password idle time-out with key
// presses counted as activity.
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include "crypt/PasswordManager.h"
#include "foundation/MessageBox.h"
#include "platform/Win32.h"
#include "settings/Property.h"
#include "shell/AppEventHook.h"
#include "ui/CommandIds.h"

namespace {

// The main window of the test: a line edit that counts the keys reaching it,
// the commands the hook posts or dispatches, and a password owner.
class Target : public EventHookTarget, public PasswordOwner {
 public:
  Target() {
    window.resize(240, 320);
    auto* layout = new QVBoxLayout(&window);
    edit = new QLineEdit(&window);
    layout->addWidget(edit);
    // Registers this object as the password's owner, so a time-out comes back through
    // OnPasswordTimeout below.
    passwords.Init(this);
  }
  // The handle is null until the window has been shown or otherwise created, so it is looked up on
  // each call and not kept.
  QWindow* HookWindow() const override { return window.windowHandle(); }
  int ActivePane() const override { return pane; }
  // Just records the id. Posted and dispatched commands go to separate lists, so a test can tell
  // by which way the hook sent one.
  void PostCommand(int command) override { posted << command; }
  // Returning true claims the command as handled, whatever its id; nothing is carried out.
  bool OnCommand(int command) override {
    dispatched << command;
    return true;
  }
  PasswordManager* GetPasswordManager() override { return &passwords; }
  // Reports success without starting a timer, so in idleTimeout the time-out has to come from an
  // input event.
  bool StartPasswordTimer() override { return true; }
  void StopPasswordTimer() override {}
  // Drops the password as well as counting, so idleTimeout can check both the call and its effect.
  void OnPasswordTimeout() override {
    ++timeouts;
    passwords.ForgetPassword();
  }

  QWidget window;
  // Owned by `window` as its child; it must not be deleted here.
  QLineEdit* edit;
  PasswordManager passwords;
  int pane = kPaneTree;
  QList<int> posted, dispatched;
  int timeouts = 0;
};

// Counts the key presses and releases of one key that reach a widget.
class KeySpy : public QObject {
 public:
  explicit KeySpy(QWidget* w) { w->installEventFilter(this); }
  // Returns false on every path: the spy watches the keys but never keeps them from the widget.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    // The modifier keys of a combination come as keys of their own.
    if (key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt) return false;
    // The sign keeps the order of presses and releases in one list: a click on Return gives
    // {Key_Return, -Key_Return}.
    keys << key * (e->type() == QEvent::KeyPress ? 1 : -1);
    return false;
  }
  QList<int> keys;  // pressed keys positive, released negative
};

// FILETIME counts steps of 100 ns, so 600,000,000 of them are 60 s.
constexpr FILETIME kMinute = 600000000ull;

}  // namespace

class AppEventHookTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void actionPair_data();
  void actionPair();
  void disabledActionKeys();
  void accelerators_data();
  void accelerators();
  void acceleratorsOnlyInTheMainWindow();
  void acceleratorsSkipALabelBeingEdited();
  void tables();
  void idleTimeout();

 private:
  QTemporaryDir dir_;
  std::unique_ptr<Target> target_;
  std::unique_ptr<AppEventHook> hook_;
  std::unique_ptr<KeySpy> spy_;
};

void AppEventHookTest::initTestCase() {
  QVERIFY(dir_.isValid());
  // Set before the first test's init(), so that settings go to a file in the temporary directory.
  qputenv("NERLO_REGISTRY", dir_.filePath(QStringLiteral("registry.reg")).toLocal8Bit());
}

void AppEventHookTest::init() {
  // The settings are one shared instance. Resetting them keeps a value such as
  // disableExtraActionButton = 1 from leaking into the next test.
  Property::Instance() = Property();
  // Comes before the Target is made, because its constructor already calls passwords.Init.
  Property::Instance().passTimeOut = 5;
  target_ = std::make_unique<Target>();
  hook_ = std::make_unique<AppEventHook>(target_.get());
  spy_ = std::make_unique<KeySpy>(target_->edit);
  target_->window.show();
  // The tests send their keys to windowHandle(), which needs a window that exists and is on
  // screen.
  QVERIFY(QTest::qWaitForWindowExposed(&target_->window));
  // The spy sits on this line edit, so it sees keys only while the edit has the focus.
  target_->edit->setFocus();
}

void AppEventHookTest::cleanup() {
  // Torn down in reverse order of creation: the spy watches the target's edit and the hook was
  // given a bare pointer to the target.
  spy_.reset();
  hook_.reset();
  target_.reset();
  // idleTimeout installs a clock that reads one of its local variables. Removing it here also
  // covers a run that a failed check ended early.
  SetClockForTesting(nullptr);
}

void AppEventHookTest::actionPair_data() {
  QTest::addColumn<int>("actionKey");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("command");
  // Qt gives the main Enter key and the keypad's different codes, Key_Return and Key_Enter, hence
  // a row for each.
  QTest::newRow("F23 + Enter: action") << int(Qt::Key_F23) << int(Qt::Key_Return) << kCmdAction;
  QTest::newRow("F23 + keypad Enter") << int(Qt::Key_F23) << int(Qt::Key_Enter) << kCmdAction;
  QTest::newRow("F24 + Escape: return to list")
      << int(Qt::Key_F24) << int(Qt::Key_Escape) << kCmdReturnList;
}

// The keys go to the QWindow and not to the edit, so Qt itself picks the focus widget, as it does
// for real input.
void AppEventHookTest::actionPair() {
  QFETCH(int, actionKey);
  QFETCH(int, key);
  QFETCH(int, command);
  QWindow* w = target_->window.windowHandle();
  // The action key is held down around the whole click of the second key; the four events together
  // must post the command exactly once.
  QTest::keyPress(w, Qt::Key(actionKey));
  QTest::keyPress(w, Qt::Key(key));
  QTest::keyRelease(w, Qt::Key(key));
  QTest::keyRelease(w, Qt::Key(actionKey));
  QCOMPARE(target_->posted, QList<int>{command});
  // Neither the action key nor the Enter / Escape reached the focus widget.
  QCOMPARE(spy_->keys, QList<int>{});
  // The next plain Enter is an ordinary key again.
  QTest::keyClick(w, Qt::Key(key));
  // Still the single entry from the pair above: the plain click added none.
  QCOMPARE(target_->posted, QList<int>{command});
  QCOMPARE(spy_->keys, (QList<int>{key, -key}));
}

void AppEventHookTest::disabledActionKeys() {
  Property::Instance().disableExtraActionButton = 1;
  QWindow* w = target_->window.windowHandle();
  QTest::keyPress(w, Qt::Key_F23);
  QTest::keyClick(w, Qt::Key_Return);
  QTest::keyRelease(w, Qt::Key_F23);
  QTest::keyPress(w, Qt::Key_F24);
  QTest::keyRelease(w, Qt::Key_F24);
  QCOMPARE(target_->posted, QList<int>{});
  // Return lies inside the F23 pair because F23 is held meanwhile. With the setting on, each press
  // and release arrives, in the order sent.
  const QList<int> expected{Qt::Key_F23,  Qt::Key_Return, -Qt::Key_Return,
                            -Qt::Key_F23, Qt::Key_F24,    -Qt::Key_F24};
  QCOMPARE(spy_->keys, expected);
}

void AppEventHookTest::accelerators_data() {
  QTest::addColumn<int>("pane");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<int>("command");  // 0: the key goes on to the pane
  const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
  struct Row {
    const char* name;
    int pane, key, mods, command;
  } rows[] = {
      {"tree Ctrl+N new note", kPaneTree, Qt::Key_N, ctrl, 40019},
      {"editor Ctrl+N nothing", kPaneEditor, Qt::Key_N, ctrl, 0},
      {"editor Ctrl+S save", kPaneEditor, Qt::Key_S, ctrl, 40044},
      {"tree Ctrl+S nothing", kPaneTree, Qt::Key_S, ctrl, 0},
      {"tree Ctrl+E", kPaneTree, Qt::Key_E, ctrl, 40024},
      {"tree Ctrl+P", kPaneTree, Qt::Key_P, ctrl, 40025},
      {"tree Ctrl+G", kPaneTree, Qt::Key_G, ctrl, 40069},
      {"tree Delete", kPaneTree, Qt::Key_Delete, 0, 40030},
      {"editor Delete nothing", kPaneEditor, Qt::Key_Delete, 0, 0},
      {"tree Ctrl+F", kPaneTree, Qt::Key_F, ctrl, 40062},
      {"editor Ctrl+F", kPaneEditor, Qt::Key_F, ctrl, 40062},
      {"tree F3", kPaneTree, Qt::Key_F3, 0, 40063},
      {"editor Shift+F3", kPaneEditor, Qt::Key_F3, shift, 40064},
      {"editor Ctrl+1", kPaneEditor, Qt::Key_1, ctrl, 40053},
      {"editor Ctrl+2", kPaneEditor, Qt::Key_2, ctrl, 40054},
      {"editor Ctrl+A", kPaneEditor, Qt::Key_A, ctrl, 40058},
      {"tree Ctrl+A nothing", kPaneTree, Qt::Key_A, ctrl, 0},
      {"editor Ctrl+B", kPaneEditor, Qt::Key_B, ctrl, 40068},
      {"editor Ctrl+Z", kPaneEditor, Qt::Key_Z, ctrl, 40067},
      {"editor Escape", kPaneEditor, Qt::Key_Escape, 0, 40022},
      {"tree Escape nothing", kPaneTree, Qt::Key_Escape, 0, 0},
      {"editor Ctrl+Shift+S nothing", kPaneEditor, Qt::Key_S, ctrl | shift, 0},
      {"plain letter", kPaneEditor, Qt::Key_X, 0, 0},
  };
  for (const Row& r : rows) QTest::newRow(r.name) << r.pane << r.key << r.mods << r.command;
}

void AppEventHookTest::accelerators() {
  QFETCH(int, pane);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(int, command);
  target_->pane = pane;
  // Only a press is sent, so a key that passes through shows up as {key}, with no negative entry.
  QTest::keyPress(target_->window.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  // For "tree Ctrl+N" this expects {40019} and an empty spy list; for "editor Ctrl+N", command 0,
  // nothing dispatched and {Key_N} at the spy.
  QCOMPARE(target_->dispatched, command ? QList<int>{command} : QList<int>{});
  QCOMPARE(spy_->keys, command ? QList<int>{} : QList<int>{key});
  // Asks the table directly as well. Modifiers must match exactly: Ctrl+S gives 40044 in the
  // editor, Ctrl+Shift+S gives 0.
  QCOMPARE(
      TranslateAccelerator(pane, QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key(key))),
      command);
}

// The target's pane is still kPaneTree, where Ctrl+N is a command, so it is the other window that
// keeps it from being dispatched.
void AppEventHookTest::acceleratorsOnlyInTheMainWindow() {
  QWidget other;
  auto* edit = new QLineEdit(&other);
  other.show();
  QVERIFY(QTest::qWaitForWindowExposed(&other));
  KeySpy spy(edit);
  edit->setFocus();
  QTest::keyClick(other.windowHandle(), Qt::Key_N, Qt::ControlModifier);
  QTest::keyPress(other.windowHandle(), Qt::Key_F23);
  QCOMPARE(target_->dispatched, QList<int>{});
  QCOMPARE(target_->posted, QList<int>{});
}

void AppEventHookTest::acceleratorsSkipALabelBeingEdited() {
  // A rename in the tree: the keys are the label's, also Delete and Ctrl+E.
  auto* tree = new QTreeWidget(&target_->window);
  target_->window.layout()->addWidget(tree);
  auto* item = new QTreeWidgetItem(tree, QStringList{QStringLiteral("Alpha")});
  // The tree opens an editor just for items with this flag.
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  tree->show();
  tree->setFocus();
  tree->editItem(item);
  QLineEdit* label = nullptr;
  // The condition also assigns `label`, and is retried until the editor exists and holds the
  // focus.
  QTRY_VERIFY((label = tree->findChild<QLineEdit*>()) && label->hasFocus());
  QWindow* w = target_->window.windowHandle();
  // Puts the cursor before the "A" and clears any selection, so that Delete removes one letter:
  // "Alpha" becomes "lpha".
  QTest::keyClick(w, Qt::Key_Home);
  QTest::keyClick(w, Qt::Key_Delete);
  QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier);
  QCOMPARE(target_->dispatched, QList<int>{});
  QCOMPARE(label->text(), QStringLiteral("lpha"));
  // The tree itself has its accelerators again once the edit is over.
  QTest::keyClick(w, Qt::Key_Return);
  // Closing the editor hands the focus back to the tree; Delete sent earlier could still go to the
  // label.
  QTRY_VERIFY(tree->hasFocus());
  QTest::keyClick(w, Qt::Key_Delete);
  QCOMPARE(target_->dispatched, QList<int>{kCmdDelete});
}

void AppEventHookTest::tables() {
  // The rows of accelerators_data give a command for seven tree keys and nine editor keys, so the
  // sizes also catch an entry added or lost outside them.
  QCOMPARE(TreeAccelerators().size(), std::size_t{8});
  QCOMPARE(EditorAccelerators().size(), std::size_t{10});
}

void AppEventHookTest::idleTimeout() {
  FILETIME now = 132000000000000000ull;
  // Captures `now` by reference: each `now +=` below moves the clock, and the test never sleeps.
  SetClockForTesting([&now] { return now; });
  Property::Instance().passTimeOut = 1;
  // Run again because the constructor's Init came while passTimeOut was still 5.
  target_->passwords.Init(target_.get());
  // Answers in place of a dialog, so GetPassword gets its password without a user.
  target_->passwords.SetPrompt([](bool, SecureText& password) {
    password.assign(u"secret", 6);
    return IDOK;
  });
  bool cancelled = false;
  SecureBytes password;
  QVERIFY(target_->passwords.GetPassword(false, &cancelled, &password));
  QVERIFY(target_->passwords.HasPassword());

  QWindow* w = target_->window.windowHandle();
  now += kMinute * 5 / 6;  // 50 s: a key press is activity
  QTest::keyClick(w, Qt::Key_X);
  now += kMinute * 5 / 6;  // 100 s after the password, 50 s after the key
  QTest::keyClick(w, Qt::Key_Y);
  // 50 s since the last key is within the one-minute limit; counted from the password, 100 s would
  // have exceeded it.
  QCOMPARE(target_->timeouts, 0);
  now += kMinute * 2;
  // Two minutes after the last key, this event is what brings the time-out to light.
  QTest::mouseMove(w, QPoint(5, 5));
  QCOMPARE(target_->timeouts, 1);
  QVERIFY(!target_->passwords.HasPassword());
}

QTEST_MAIN(AppEventHookTest)
#include "tst_appeventhook.moc"
