// A private world for the views tests: a temporary root folder and registry
// file, the repository over that root, a password manager with a scripted
// prompt, scripted message boxes, and a small stand-in for the main frame
// (ViewHost) that does what the frame does for the views.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "crypt/PasswordManager.h"
#include "foundation/MessageBox.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "store/NoteURI.h"
#include "store/Repository.h"
#include "support/QtTestSupport.h"
#include "ui/CommandIds.h"
#include "views/MemoDetailsViewCallback.h"
#include "views/MemoManager.h"
#include "views/MemoSelectView.h"
#include "views/SimpleEditor.h"
#include "views/ViewHost.h"
#include "views/ViewSupport.h"

// Wires real views, a note manager and a password manager together below a temporary root, so that
// tests can drive them by keys and commands and read back what happened. ViewsWorld owns the parts
// and hands TestHost plain pointers to them; TestHost loads, saves and closes notes through the
// manager and records requests such as opened URIs, posted commands and titles. TestCallback
// passes the editor's requests on to the same host. A test makes a world, writes its files, calls
// Start, then selects nodes and presses keys.
class TestHost : public ViewHost, public PasswordOwner {
 public:
  void OpenNote(std::u16string_view uri, unsigned flags) override {
    NoteURI u;
    if (!u.Init(uri)) return;
    // Bit 1 of the flags skips the password check and also brings the editor pane forward in
    // two-pane mode. Without it, an encrypted note is passed over while no password is held:
    // nothing is recorded or loaded.
    if ((flags & 1) || !u.IsEncrypted() || pm->HasPassword()) {
      opened.push_back(std::u16string(uri));
      (void)mm->Load(u);  // as the frame: a note that cannot be read says so in the editor
      if (!twoPanes || (flags & 1)) pane = kPaneEditor;
    }
  }
  void PreviewNote(std::u16string_view uri, bool force) override {
    NoteURI u;
    if (!u.Init(uri)) return;
    if (force || !u.IsEncrypted() || pm->HasPassword()) {
      opened.push_back(std::u16string(uri));
      (void)mm->Load(u);  // as the frame: a note that cannot be read says so in the editor
    }
  }
  bool CloseNote(bool ask) override {
    int answer = IDOK;
    // With ask false no answer can come back, so answer stays IDOK and the close goes on as if the
    // user had agreed.
    const bool saved = ask ? mm->Save(&answer, false) : mm->Save(nullptr, true);
    if (!saved) {
      saveFailures++;
      pane = kPaneEditor;
      return false;
    }
    if (answer == IDCANCEL) return false;
    pane = kPaneTree;
    if (!twoPanes) {
      mm->Clear();
    } else if (answer == IDNO) {
      // After IDNO in two-pane mode the editor stays visible, so the note is loaded again to
      // replace the unsaved text with the stored one. Flag 0 keeps the pane on the tree.
      const char16_t* loc = mm->GetDetailsView()->GetLocation();
      if (loc) {
        OpenNote(std::u16string(loc), 0);
      } else {
        mm->Clear();
      }
    } else {
      const char16_t* loc = mm->GetDetailsView()->GetLocation();
      NoteURI u;
      // A plain note may stay on show beside the tree, but the text of an encrypted one is cleared
      // once it is closed.
      if (loc && u.Init(loc) && u.IsEncrypted()) mm->Clear();
    }
    return true;
  }
  void SwitchPane(int p) override { pane = p; }
  void EnableCommand(int command, bool on) override { enabled[command] = on; }
  void SetTitle(const NoteURI* uri) override { title = uri ? std::u16string(uri->View()) : u""; }
  void PostCommand(int command) override { posted.push_back(command); }
  void PostSwitchView(int which) override { switchViews.push_back(which); }
  bool OnCommand(int command) override {
    // The command goes to the view of the current pane alone, so a test that sets pane also
    // chooses who receives it.
    if (pane == kPaneTree) return tree->OnCommand(command);
    return editor->OnCommand(command);
  }
  bool TwoPanesOn() const override { return twoPanes; }

  // No clock runs here; a test can play the timeout by calling OnPasswordTimeout itself.
  bool StartPasswordTimer() override { return true; }
  void StopPasswordTimer() override {}
  void OnPasswordTimeout() override {
    const char16_t* loc = mm->GetDetailsView()->GetLocation();
    NoteURI u;
    // Closing saves the note, so it comes before the password is forgotten. The result is not
    // looked at: the password goes even when the save fails.
    if (pane != kPaneTree && loc && u.Init(loc) && u.IsEncrypted()) CloseNote(false);
    pm->ForgetPassword();
  }

  // None of these four is owned. They are null until the ViewsWorld constructor fills them in, and
  // the methods above use them unchecked.
  MemoManager* mm = nullptr;
  MemoSelectView* tree = nullptr;
  SimpleEditor* editor = nullptr;
  PasswordManager* pm = nullptr;
  bool twoPanes = false;
  int pane = kPaneTree;
  int saveFailures = 0;
  std::map<int, bool> enabled;
  std::u16string title;
  std::vector<int> posted;
  std::vector<int> switchViews;
  // Filled before the load, so a note that cannot be read is listed too.
  std::vector<std::u16string> opened;
};

class TestCallback : public MemoDetailsViewCallback {
 public:
  explicit TestCallback(TestHost* host) : host_(host) {}
  void OnEditorFocus(MemoDetailsView*) override {}
  void OnEditorModified(MemoDetailsView* view) override {
    host_->EnableCommand(kCmdSave, view->IsModified());
  }
  void OnReadOnlyChange(MemoDetailsView*) override {}
  void SetEditorSearchRestart(bool flag) override { host_->mm->SetEditorSearchRestart(flag); }
  SearchEngine* GetCurrentSearch(MemoDetailsView*, bool) override {
    return host_->mm->GetSearchEngine();
  }
  bool GetCurrentNotePath(MemoDetailsView*, std::u16string& path) override {
    return host_->mm->GetCurrentFolderPath(path);
  }

 private:
  TestHost* host_;
};

// One world per test function.
class ViewsWorld : public PrivateRoot {
 public:
  explicit ViewsWorld(bool twoPanes = false) {
    // The settings are one object for the whole process, so each world sets these again; a
    // dateFormat1 changed by one test does not reach the next.
    Property& p = Property::Instance();
    p.passTimeOut = 5;
    p.tabstop = 8;
    p.dateFormat1 = u"%y/%M/%d";
    p.dateFormat2 = u"%h:%m:%s";
    p.useTwoPane = twoPanes ? 1 : 0;
    p.wrapText = 1;
    pm.Init(&host);
    pm.SetPrompt([this](bool confirm, SecureText& password) {
      prompts++;
      (void)confirm;
      // An empty queue acts as a user who cancels. Each call takes one password, also when confirm
      // is set, so a password is queued once and not twice.
      if (passwords.empty()) return IDCANCEL;
      std::u16string pw = passwords.front();
      passwords.pop_front();
      password.assign(pw.data(), pw.size());
      return IDOK;
    });
    RepositoryOptions options;
    QVERIFY(Repository::Instance().Init(root, options, &pm));
    window.resize(480, 640);
    tree = new MemoSelectView(&window);
    QVERIFY(tree->Create(&window, nullptr));
    tree->setGeometry(0, 0, 480, 320);
    QVERIFY(editor.Create(&window, nullptr));
    editor.MoveWindow(0, 320, 480, 320);
    host.twoPanes = twoPanes;
    host.pm = &pm;
    host.tree = tree;
    host.editor = &editor;
    // The host's pointers must be complete before mm.Init hands the host out, as its methods
    // follow them without a check.
    host.mm = &mm;
    editor.SetCallback(std::make_unique<TestCallback>(&host));
    mm.Init(&host, &editor, tree, &pm);
  }
  ~ViewsWorld() {
    pm.ForgetPassword();
    SetClockForTesting(nullptr);
  }

  // Kept apart from the constructor so that a test can put files below the root before the tree is
  // filled.
  void Start(VFManager* vfManager = nullptr) {
    QVERIFY(tree->Init(vfManager));
    tree->Show(true);
    editor.Show(true);
    window.show();
  }

  // Files below the root (see PrivateRoot); `rel` uses "/".
  void MakeDir(const QString& rel) { QDir().mkpath(HostFile(rel)); }
  bool Exists(const QString& rel) const { return QFileInfo::exists(HostFile(rel)); }
  QByteArray ReadFile(const QString& rel) const {
    QFile f(HostFile(rel));
    // A file that cannot be opened reads as empty; Exists tells the two apart.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
  }
  QStringList Entries(const QString& rel = QString()) const {
    return QDir(rel.isEmpty() ? hostRoot : HostFile(rel))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
  }

  // The labels of a node's children.
  static QStringList Labels(TreeNode node) {
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i) out << node->child(i)->text(0);
    return out;
  }
  // The child of `parent` with that label, or nullptr.
  static TreeNode Child(TreeNode parent, const QString& label) {
    for (int i = 0; i < parent->childCount(); ++i) {
      if (parent->child(i)->text(0) == label) return parent->child(i);
    }
    return nullptr;
  }
  TreeNode Node(const QStringList& path) const {
    TreeNode n = tree->GetNoteRoot();
    for (const QString& label : path) {
      if (!n) return nullptr;
      // Expanding first lets children that appear only on expansion be found. An empty path gives
      // the root, a missing label nullptr.
      tree->ExpandNode(n);
      n = Child(n, label);
    }
    return n;
  }
  void Select(TreeNode node) { tree->setCurrentItem(node); }

  void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(w, static_cast<Qt::Key>(key), mods);
  }
  void Type(const QString& text) { QTest::keyClicks(editor.ActiveWindow(), text); }

  BoxScript boxes;
  std::deque<std::u16string> passwords;
  int prompts = 0;
  // Members are destroyed from the bottom up: mm goes before the editor and host it points to, and
  // pm before the queue its prompt reads.
  PasswordManager pm;
  TestHost host;
  QWidget window;
  MemoSelectView* tree = nullptr;
  SimpleEditor editor;
  MemoManager mm;
};
