// The Options sheet and the bookmarks through the main frame: the first run
// (the sheet before any pane, Cancel ends with 1, OK writes every setting),
// what a confirmed sheet changes at once, and bookmarks added, opened, kept
// at exit and read again at the next start.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/MessageBox.h"
#include "platform/Registry.h"
#include "platform/Win32.h"
#include "settings/BookmarkList.h"
#include "settings/Property.h"
#include "settings/SettingsTestSupport.h"
#include "shell/MainFrame.h"
#include "store/NoteURI.h"
#include "store/Repository.h"
#include "ui/CommandIds.h"
#include "ui/MenuBar.h"
#include "ui/ModalDialog.h"
#include "views/MemoSelectView.h"

namespace fs = std::filesystem;

namespace {

QString Q(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)); }

}  // namespace

class OptionsFrameTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void firstRunCancelledEndsWithOne();
  void firstRunConfirmedWritesEverySetting();
  void confirmedSheetTakesEffectAtOnce();
  void bookmarksAddOpenAndSurviveARestart();

 private:
  // Schedules `drive` for the sheet (or dialog) that comes up next.
  void OnNextModal(std::function<void(QDialog*)> drive) {
    QTimer::singleShot(0, [this, drive] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      modalSeen_ = dialog != nullptr;
      QVERIFY(dialog);
      drive(dialog);
      if (dialog->isVisible()) dialog->reject();
    });
  }
  static QTabWidget* Tabs(QDialog* sheet) {
    return sheet->findChild<QTabWidget*>(QStringLiteral("sheetTabs"));
  }
  static QWidget* Page(QDialog* sheet, int index) { return Tabs(sheet)->widget(index); }
  static void Click(QDialog* dialog, int id) {
    dialog->findChild<QPushButton*>(QStringLiteral("c%1").arg(id))->click();
  }
  // A settings store that is not a first run, with the root given.
  void WriteSettings(const std::u16string& root) {
    RegistryKey key;
    QVERIFY(key.Create(kPropertyKey));
    QVERIFY(key.SetString(u"TopDir", root));
    QVERIFY(key.SetDword(u"PassTimeOut", 5));
    QVERIFY(key.Flush());
  }
  std::string Host(const std::string& relative) const {
    return dir_->path().toStdString() + relative;
  }
  std::u16string Inside(const std::string& relative) const { return FromHostPath(Host(relative)); }
  static QTreeWidgetItem* ChildLabelled(QTreeWidgetItem* node, const QString& label) {
    for (int i = 0; node && i < node->childCount(); ++i)
      if (node->child(i)->text(0) == label) return node->child(i);
    return nullptr;
  }
  static QStringList BookmarkTitles(MainFrame& frame) {
    QStringList out;
    for (QAction* action : frame.GetMenuBar()->GetBookmarkMenu()->actions())
      if (CommandOf(action) >= kCmdBookmarkBase) out << action->text();
    return out;
  }

  std::unique_ptr<QTemporaryDir> dir_;
  QStringList shown_;
  bool modalSeen_ = false;
};

void OptionsFrameTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  qputenv("NERLO_REGISTRY", QByteArray::fromStdString(Host("/registry.reg")));
  // The default root lies in the documents folder: keep it inside the test.
  qputenv("XDG_DOCUMENTS_DIR", QByteArray::fromStdString(Host("/docs")));
  Property::Instance() = Property();
  shown_.clear();
  modalSeen_ = false;
  SetMessageBoxHandler([this](std::u16string_view text, std::u16string_view, unsigned) {
    shown_ << Q(text);
    return IDOK;
  });
}

void OptionsFrameTest::cleanup() {
  SetMessageBoxHandler(nullptr);
  qunsetenv("NERLO_REGISTRY");
  qunsetenv("XDG_DOCUMENTS_DIR");
  dir_.reset();
}

void OptionsFrameTest::firstRunCancelledEndsWithOne() {
  MainFrame frame;
  bool treeEmpty = false;
  OnNextModal([&](QDialog* sheet) {
    QCOMPARE(sheet->objectName(), QStringLiteral("propertySheet"));
    treeEmpty = frame.GetSelectView()->topLevelItemCount() == 0;
    Click(sheet, IDCANCEL);
  });
  QVERIFY(!frame.Create());
  QVERIFY(modalSeen_);
  QVERIFY(treeEmpty);
  QVERIFY(frame.QuitRequested());
  QCOMPARE(frame.ExitCode(), 1);
  RegistryKey key;
  QVERIFY(key.Create(kPropertyKey));
  std::u16string root;
  QVERIFY(!key.QueryString(u"TopDir", &root));

  // The frame asked the application to end; a short run of the event loop
  // takes that request back so that the next test's dialogs run.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

void OptionsFrameTest::firstRunConfirmedWritesEverySetting() {
  fs::create_directories(Host("/notes"));
  std::ofstream(Host("/notes/hello.txt")) << "hello\r\n";
  MainFrame frame;
  OnNextModal([&](QDialog* sheet) {
    auto* combo = DialogItemAs<QComboBox>(Page(sheet, 0), 1002);
    // No history yet: the box shows the default root, as the host writes it.
    QCOMPARE(combo->currentText(), QString::fromStdString(Host("/docs")) + "/NerloRoot");
    combo->setEditText(Q(Inside("/notes")));
    Click(sheet, IDOK);
  });
  QVERIFY(frame.Create());
  QVERIFY(modalSeen_);
  QVERIFY(shown_.isEmpty());
  RegistryKey key;
  QVERIFY(key.Create(kPropertyKey));
  for (const char16_t* name : kSavedValueNames) {
    RegValue value;
    QVERIFY2(key.Query(name, &value), qPrintable(Q(name)));
  }
  std::u16string root;
  QVERIFY(key.QueryString(u"TopDir", &root));
  QCOMPARE(root, Inside("/notes"));
  QVERIFY(ChildLabelled(frame.GetSelectView()->GetNoteRoot(), QStringLiteral("hello")));
}

void OptionsFrameTest::confirmedSheetTakesEffectAtOnce() {
  fs::create_directories(Host("/first"));
  fs::create_directories(Host("/second"));
  std::ofstream(Host("/first/one.txt")) << "one\r\n";
  std::ofstream(Host("/second/two.txt")) << "two\r\n";
  WriteSettings(Inside("/first"));
  MainFrame frame;
  QVERIFY(frame.Create());
  QVERIFY(!modalSeen_);
  MemoSelectView* tree = frame.GetSelectView();
  QVERIFY(ChildLabelled(tree->GetNoteRoot(), QStringLiteral("one")));
  frame.setWindowTitle(QStringLiteral("something else"));

  OnNextModal([&](QDialog* sheet) {
    DialogItemAs<QComboBox>(Page(sheet, 0), 1002)->setEditText(Q(Inside("/second")));
    Tabs(sheet)->setCurrentIndex(3);
    DialogItemAs<QCheckBox>(Page(sheet, 3), 1015)->click();
    DialogItemAs<QComboBox>(Page(sheet, 3), 1013)->setEditText(QStringLiteral("21"));
    Tabs(sheet)->setCurrentIndex(5);
    DialogItemAs<QCheckBox>(Page(sheet, 5), 1023)->setChecked(false);
    Click(sheet, IDOK);
  });
  QVERIFY(frame.OnCommand(kCmdOptions));
  QVERIFY(modalSeen_);
  QVERIFY(shown_.isEmpty());
  // The tree shows the new root, in the new font; the title is the plain one.
  QVERIFY(ChildLabelled(tree->GetNoteRoot(), QStringLiteral("two")));
  QVERIFY(!ChildLabelled(tree->GetNoteRoot(), QStringLiteral("one")));
  QCOMPARE(tree->font().pixelSize(), 21);
  QCOMPARE(frame.windowTitle(), QStringLiteral("Nerlo"));
  // The note store follows the new root, so its operations and the tree
  // mean the same files.
  NoteURI two;
  QVERIFY(two.Init(u"nerlo://default/two.txt"));
  std::u16string path;
  QVERIFY(Repository::Instance().GetPhysicalPath(two, path));
  QCOMPARE(path, Inside("/second") + u"\\two.txt");
}

void OptionsFrameTest::bookmarksAddOpenAndSurviveARestart() {
  fs::create_directories(Host("/notes/Work"));
  std::ofstream(Host("/notes/alpha.txt")) << "alpha\r\n";
  std::ofstream(Host("/notes/Work/beta.txt")) << "beta\r\n";
  WriteSettings(Inside("/notes"));
  {
    MainFrame frame;
    QVERIFY(frame.Create());
    MemoSelectView* tree = frame.GetSelectView();
    QTreeWidgetItem* alpha = ChildLabelled(tree->GetNoteRoot(), QStringLiteral("alpha"));
    QVERIFY(alpha);
    tree->setCurrentItem(alpha);
    QVERIFY(frame.OnCommand(kCmdAddBookmark));
    QTreeWidgetItem* work = ChildLabelled(tree->GetNoteRoot(), QStringLiteral("Work"));
    QVERIFY(work);
    tree->setCurrentItem(work);
    QVERIFY(frame.OnCommand(kCmdAddBookmark));
    QCOMPARE(BookmarkTitles(frame), (QStringList{"alpha", "Work"}));
    QCOMPARE(frame.GetBookmarks()->NextId(), 41002);

    // Opening the folder bookmark selects its node.
    tree->setCurrentItem(alpha);
    QVERIFY(frame.OnCommand(41001));
    QVERIFY(tree->currentItem());
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Work"));

    // A note deleted behind the program's back keeps its bookmark, and
    // opening it finds no node.
    fs::remove(Host("/notes/alpha.txt"));
    tree->DeleteAllItems();
    QVERIFY(tree->Init(frame.GetVFManager()));
    QVERIFY(frame.OnCommand(41000));
    QCOMPARE(BookmarkTitles(frame), (QStringList{"alpha", "Work"}));
    QVERIFY(!ChildLabelled(tree->GetNoteRoot(), QStringLiteral("alpha")));
    QVERIFY(frame.ExitSequence());
  }
  std::vector<std::u16string> stored;
  QVERIFY(LoadStringList(u"BookMark", &stored));
  QCOMPARE(stored,
           (std::vector<std::u16string>{u"nerlo://default/alpha.txt", u"nerlo://default/Work/"}));
  MainFrame again;
  QVERIFY(again.Create());
  QCOMPARE(BookmarkTitles(again), (QStringList{"alpha", "Work"}));
  QVERIFY(again.GetBookmarks()->Contains(41001));
}

QTEST_MAIN(OptionsFrameTest)
#include "tst_optionsframe.moc"
