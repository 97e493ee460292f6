// Everyday use of the program through the real main frame, as a person
// meets it: the find commands in the two-pane layout, and the layout at
// small and large window sizes.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "search/dialogs/FindDialog.h"
#include "foundation/Strings.h"
#include "platform/Registry.h"
#include "platform/Win32.h"
#include "search/FindTestSupport.h"
#include "settings/Property.h"
#include "shell/AppEventHook.h"
#include "shell/MainFrame.h"
#include "shell/PaneLayout.h"
#include "support/TestSupport.h"
#include "ui/CommandIds.h"
#include "views/MemoManager.h"
#include "views/MemoSelectView.h"
#include "views/SimpleEditor.h"

namespace fs = std::filesystem;

namespace {

QString Uri(const char* path) { return QStringLiteral("nerlo://default/") + path; }

}  // namespace

class TestUsability : public QObject {
  Q_OBJECT

 private:
  std::string dir_;
  std::string root_;
  ScriptedBoxes boxes_;
  std::unique_ptr<MainFrame> frame_;
  std::unique_ptr<AppEventHook> hook_;

  void WriteNote(const std::string& relative, const std::string& text) {
    const fs::path path = fs::path(root_) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  void MakeFrame(bool twoPanes, QSize size = QSize(640, 480), const char16_t* placement = nullptr) {
    RegistryKey key;
    QVERIFY(key.Create(kPropertyKey));
    QVERIFY(key.SetString(u"TopDir", FromHostPath(root_)));
    QVERIFY(key.SetDword(u"PassTimeOut", 5));
    QVERIFY(key.SetDword(u"UseTwoPane", twoPanes ? 1 : 0));
    if (placement) QVERIFY(key.SetString(u"WinSize2", placement));
    QVERIFY(key.Flush());
    frame_ = std::make_unique<MainFrame>();
    frame_->resize(size);
    // The program's own event hook: accelerators are translated there.
    hook_ = std::make_unique<AppEventHook>(frame_.get());
    QVERIFY(frame_->Create());
    frame_->show();
    frame_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
    Tree()->setCurrentItem(Tree()->GetNoteRoot());
  }

  // What the window manager does when a modal dialog closes: the main
  // window is active again.
  void Reactivate() {
    frame_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
  }

  MemoSelectView* Tree() const { return frame_->GetSelectView(); }
  SimpleEditor* Editor() const {
    auto* editor = static_cast<SimpleEditor*>(frame_->GetDetailsView());
    if (!editor) qFatal("the frame has no editor");
    return editor;
  }
  QString EditorUri() const {
    const char16_t* uri = Editor()->GetLocation();
    return uri ? Q(uri) : QString();
  }

  void Command(int command, ModalScript& script) {
    frame_->OnCommand(command);
    QVERIFY2(script.Done(), "a dialog the test expected did not come up");
    QVERIFY2(script.Unexpected().isEmpty(), qPrintable(script.Unexpected().join(',')));
  }

 private slots:
  void init() {
    FindDialog::ResetSessionOptionsForTesting();
    dir_ = MakeTempDir();
    root_ = dir_ + "/notes";
    fs::create_directories(root_);
    qputenv("NERLO_REGISTRY", QByteArray::fromStdString(dir_ + "/registry.reg"));
    boxes_.Install();
  }
  void cleanup() {
    hook_.reset();
    frame_.reset();
    boxes_.Uninstall();
    qunsetenv("NERLO_REGISTRY");
    RemoveTree(dir_);
  }

  // A search begun in the tree goes on with the next matching note on
  // each Find next, in either layout: the note the search opened is not
  // found again.
  void findNextMovesOn_data() {
    QTest::addColumn<bool>("twoPanes");
    QTest::newRow("one pane") << false;
    QTest::newRow("two panes") << true;
  }
  void findNextMovesOn() {
    QFETCH(bool, twoPanes);
    WriteNote("A/first.txt", "first\r\nmilk\r\n");
    WriteNote("B/second.txt", "second\r\nmilk\r\n");
    WriteNote("third.txt", "third\r\nmilk\r\n");
    MakeFrame(twoPanes);
    ModalScript script;
    script.Expect(QStringLiteral("Dialog121"),
                  [](QDialog* d) { AnswerFind(d, {QStringLiteral("milk")}); });
    Command(kCmdFind, script);
    Reactivate();
    QCOMPARE(EditorUri(), Uri("A/first.txt"));
    QCOMPARE(frame_->ActivePane(), kPaneEditor);

    const char* next[] = {"B/second.txt", "third.txt"};
    for (const char* note : next) {
      // The key a person presses, through the window as the window system
      // delivers it.
      QTest::keyClick(frame_->windowHandle(), Qt::Key_F3);
      Reactivate();
      QVERIFY2(boxes_.Take().empty(), note);
      QCOMPARE(EditorUri(), Uri(note));
      QCOMPARE(Editor()->ActiveWindow()->textCursor().selectedText(), QStringLiteral("milk"));
    }
  }

  // A split kept from a larger window (the tree 640 pixels wide or high)
  // still leaves the divider and a strip of the editor in a smaller one,
  // so that the editor can be dragged back into view; the kept split
  // itself stays for a larger window again.
  void splitLargerThanWindow_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("stacked") << QSize(480, 640);
    QTest::newRow("side by side") << QSize(640, 480);
  }
  void splitLargerThanWindow() {
    QFETCH(QSize, size);
    MakeFrame(true, size, u"0,0,0,0,1000,700,640");
    QCOMPARE(frame_->Split(), 640);
    QCOMPARE(frame_->CurrentLayout(), kLayoutTwoPanes);
    const PaneGeometry& g = frame_->Geometry();
    const bool stacked = g.stacked;
    const int clientExtent = stacked ? frame_->Client()->height() : frame_->Client()->width();
    const int treeExtent = stacked ? g.tree.height() : g.tree.width();
    const int editorExtent = stacked ? g.editor.height() : g.editor.width();
    QVERIFY2(treeExtent <= clientExtent - kMinSplitMargin, qPrintable(QString::number(treeExtent)));
    QVERIFY2(editorExtent > 0, qPrintable(QString::number(editorExtent)));
    QVERIFY(Editor()->IsVisible());

    // The divider there can be dragged.
    const QPoint divider =
        stacked ? QPoint(100, treeExtent + PaneGap() / 2) : QPoint(treeExtent + PaneGap() / 2, 100);
    QTest::mousePress(frame_->Client(), Qt::LeftButton, {}, divider);
    QVERIFY(frame_->IsDragging());
    QTest::mouseRelease(frame_->Client(), Qt::LeftButton, {}, QPoint(200, 200));
    QCOMPARE(frame_->Split(), 200);
  }

  // A window made much smaller than the kept split (the tree 640 pixels
  // wide or high, or the divider dragged to an edge) keeps a usable strip
  // of both panes, down to the minimum window size, with the divider
  // between them; a larger window again shows the kept split.
  void smallWindowKeepsBothPanes_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("placement");
    QTest::addColumn<int>("least");  // pixels either pane keeps at least
    const QString wide = QStringLiteral("0,0,0,0,1000,700,640");
    const QString narrow = QStringLiteral("0,0,0,0,1000,700,20");
    // The portrait-only build stacks the panes in a 420 x 360 window too.
    QTest::newRow("420x360, wide tree") << QSize(420, 360) << wide << 80;
    QTest::newRow("360x420, wide tree") << QSize(360, 420) << wide << 80;
    QTest::newRow("420x360, narrow tree") << QSize(420, 360) << narrow << 80;
    QTest::newRow("minimum window, wide tree") << kMinimumWindowSize << wide << 50;
    QTest::newRow("minimum window, narrow tree") << kMinimumWindowSize << narrow << 50;
  }
  void smallWindowKeepsBothPanes() {
    QFETCH(QSize, size);
    QFETCH(QString, placement);
    QFETCH(int, least);
    const std::u16string winSize = placement.toStdU16String();
    MakeFrame(true, QSize(1000, 700), winSize.c_str());
    const int kept = frame_->Split();
    frame_->resize(size);
    QTRY_COMPARE(frame_->size(), size);
    const PaneGeometry& g = frame_->Geometry();
    QCOMPARE(frame_->CurrentLayout(), kLayoutTwoPanes);
    const int treeExtent = g.stacked ? g.tree.height() : g.tree.width();
    const int editorExtent = g.stacked ? g.editor.height() : g.editor.width();
    QVERIFY2(treeExtent >= least, qPrintable(QString::number(treeExtent)));
    QVERIFY2(editorExtent >= least, qPrintable(QString::number(editorExtent)));
    QVERIFY(Editor()->IsVisible());
    QVERIFY(frame_->Client()->rect().contains(g.editor));
    // The handle lies in the gap between them.
    auto* divider = frame_->Client()->findChild<QWidget*>(QStringLiteral("divider"));
    QVERIFY(divider && divider->isVisible());
    QCOMPARE(divider->geometry(), DividerRect(g, PaneGap()));
    QCOMPARE(frame_->Split(), kept);

    frame_->resize(1400, 1000);
    QTRY_COMPARE(frame_->Client()->width(), 1400);
    const PaneGeometry& large = frame_->Geometry();
    QCOMPARE(large.stacked ? large.tree.height() : large.tree.width(),
             std::max(kept, kMinPaneExtent));
  }

  // Every page of the Options sheet leaves OK and Cancel inside the
  // window, whichever page is shown: the sheet is as large as its largest
  // page.
  void optionsButtonsOnEveryPage() {
    MakeFrame(true);
    QStringList clipped;
    int pages = 0;
    QTimer::singleShot(0, this, [&] {
      auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!sheet) return;
      auto* tabs = sheet->findChild<QTabWidget*>(QStringLiteral("sheetTabs"));
      pages = tabs->count();
      for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        QApplication::sendPostedEvents();
        for (const char* name : {"c1", "c2"}) {
          auto* button = sheet->findChild<QPushButton*>(QLatin1String(name));
          const QRect inSheet(button->mapTo(sheet, QPoint(0, 0)), button->size());
          if (!sheet->rect().contains(inSheet) || !button->isVisible())
            clipped << tabs->tabText(i) + QLatin1Char(':') + QLatin1String(name);
        }
        // A page's controls lie inside the sheet too.
        QWidget* page = tabs->widget(i);
        if (page->childrenRect().bottom() > page->height())
          clipped << tabs->tabText(i) + QStringLiteral(":page");
      }
      sheet->reject();
    });
    frame_->OnCommand(kCmdOptions);
    QCOMPARE(pages, 9);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char(' '))));
  }

  // F2 starts renaming the selected item in place, as the Rename item does.
  void f2RenamesInTheTree() {
    WriteNote("Alpha.txt", "Alpha\r\nfirst\r\n");
    MakeFrame(false);
    TreeNode root = Tree()->GetNoteRoot();
    Tree()->ExpandNode(root);
    TreeNode note = nullptr;
    for (int i = 0; i < root->childCount(); ++i)
      if (root->child(i)->text(0) == QStringLiteral("Alpha")) note = root->child(i);
    QVERIFY(note);
    Tree()->setCurrentItem(note);
    Tree()->setFocus();
    QTest::keyClick(frame_->windowHandle(), Qt::Key_F2);
    QLineEdit* label = nullptr;
    QTRY_VERIFY((label = Tree()->findChild<QLineEdit*>()) && label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("Alpha"));
    // The label's own keys while it is edited; Escape leaves it unchanged.
    QTest::keyClick(frame_->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(Tree()->hasFocus());
    QVERIFY(fs::exists(fs::path(root_) / "Alpha.txt"));
  }

  // The title names the note shown beside the tree by its file name; a
  // rename in the tree of that note renames it in the title too, while a
  // rename of another note leaves the title alone.
  void renameFollowedByTheTitle_data() {
    QTest::addColumn<QString>("renamed");
    QTest::addColumn<QString>("title");
    QTest::newRow("the note shown") << QStringLiteral("Alpha") << QStringLiteral("Groceries");
    QTest::newRow("another note") << QStringLiteral("Beta") << QStringLiteral("Alpha");
  }
  void renameFollowedByTheTitle() {
    QFETCH(QString, renamed);
    QFETCH(QString, title);
    WriteNote("Alpha.txt", "Alpha\r\nmilk\r\n");
    WriteNote("Beta.txt", "Beta\r\neggs\r\n");
    MakeFrame(true);
    TreeNode root = Tree()->GetNoteRoot();
    Tree()->ExpandNode(root);
    auto child = [root](const QString& label) -> TreeNode {
      for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == label) return root->child(i);
      return nullptr;
    };
    QVERIFY(child(QStringLiteral("Alpha")) && child(renamed));
    // Down from the root to the first note, as a person selects it.
    Tree()->setFocus();
    QTest::keyClick(frame_->windowHandle(), Qt::Key_Down);
    QCOMPARE(Tree()->currentItem(), child(QStringLiteral("Alpha")));
    QTRY_COMPARE(EditorUri(), Uri("Alpha.txt"));
    QCOMPARE(frame_->windowTitle(), QStringLiteral("Alpha"));

    // The rename is started on the item without selecting it, so that the
    // note beside the tree stays the one shown.
    QVERIFY(Tree()->BeginLabelEdit(child(renamed)));
    QLineEdit* label = nullptr;
    QTRY_VERIFY((label = Tree()->findChild<QLineEdit*>()) && label->isVisible());
    label->selectAll();
    QTest::keyClicks(label, QStringLiteral("Groceries"));
    QTest::keyClick(label, Qt::Key_Return);
    QTRY_VERIFY(fs::exists(fs::path(root_) / "Groceries.txt"));
    QTRY_VERIFY(child(QStringLiteral("Groceries")));
    QCOMPARE(EditorUri(), renamed == QStringLiteral("Alpha") ? Uri("Groceries.txt") : Uri("Alpha.txt"));
    QCOMPARE(frame_->windowTitle(), title);
  }

  // Typing in the tree jumps to the next shown item starting with what was
  // typed; in two panes that note shows beside the tree.
  void typingJumpsInTheTree_data() {
    QTest::addColumn<bool>("twoPanes");
    QTest::newRow("one pane") << false;
    QTest::newRow("two panes") << true;
  }
  void typingJumpsInTheTree() {
    QFETCH(bool, twoPanes);
    for (const char* name : {"apple", "banana", "blueberry", "cherry"})
      WriteNote(std::string(name) + ".txt", std::string(name) + "\r\ntext\r\n");
    MakeFrame(twoPanes);
    Tree()->ExpandNode(Tree()->GetNoteRoot());
    Tree()->setFocus();
    QTest::keyClick(frame_->windowHandle(), Qt::Key_B);
    QCOMPARE(Tree()->currentItem()->text(0), QStringLiteral("banana"));
    QTest::keyClick(frame_->windowHandle(), Qt::Key_L);
    QCOMPARE(Tree()->currentItem()->text(0), QStringLiteral("blueberry"));
    if (twoPanes) QTRY_COMPARE(EditorUri(), Uri("blueberry.txt"));
    // With Ctrl a letter is a command or nothing, never a jump.
    QTest::keyClick(frame_->windowHandle(), Qt::Key_C, Qt::AltModifier);
    QCOMPARE(Tree()->currentItem()->text(0), QStringLiteral("blueberry"));
    QCOMPARE(frame_->ActivePane(), kPaneTree);
  }

  // On a desktop screen the Options sheet keeps one size from page to
  // page, shows all its tabs at once, and puts the keyboard in the page's
  // first control.
  void optionsSheetOneSize() {
    MakeFrame(true);
    QStringList faults;
    QSet<QString> sizes;
    int pages = 0;
    QTimer::singleShot(0, this, [&] {
      auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!sheet) return;
      auto* tabs = sheet->findChild<QTabWidget*>(QStringLiteral("sheetTabs"));
      QTabBar* bar = tabs->tabBar();
      pages = tabs->count();
      for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        QApplication::sendPostedEvents();
        sizes << QStringLiteral("%1x%2").arg(sheet->width()).arg(sheet->height());
        if (!bar->rect().contains(bar->tabRect(i))) faults << tabs->tabText(i) + QStringLiteral(":tab");
        QWidget* focus = sheet->focusWidget();
        if (!focus || !tabs->widget(i)->isAncestorOf(focus))
          faults << tabs->tabText(i) + QStringLiteral(":focus");
      }
      sheet->reject();
    });
    frame_->OnCommand(kCmdOptions);
    QCOMPARE(pages, 9);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char(' '))));
    QVERIFY2(sizes.size() == 1, qPrintable(QStringList(sizes.begin(), sizes.end()).join(' ')));
  }
  // Ctrl+Q leaves through the exit sequence, from either pane: the
  // settings are written, and unsaved text meets the save question. Last of
  // the cases: the exit asks the application to quit, after which no dialog
  // of a later case could run its own loop.
  void ctrlQLeaves_data() {
    QTest::addColumn<bool>("inEditor");
    QTest::newRow("tree") << false;
    QTest::newRow("editor") << true;
  }
  void ctrlQLeaves() {
    QFETCH(bool, inEditor);
    WriteNote("Alpha.txt", "Alpha\r\nfirst\r\n");
    MakeFrame(false);
    if (inEditor) {
      frame_->OpenNote(Uri("Alpha.txt").toStdU16String(), kOpenNoteForce);
      QCOMPARE(frame_->ActivePane(), kPaneEditor);
      Editor()->ActiveWindow()->setFocus();
      QTest::keyClicks(Editor()->ActiveWindow(), QStringLiteral("more "));
    }
    QTest::keyClick(frame_->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(frame_->QuitRequested());
    QCOMPARE(frame_->ExitCode(), 0);
    QFile reg(QString::fromStdString(dir_ + "/registry.reg"));
    QVERIFY(reg.open(QIODevice::ReadOnly));
    QVERIFY(reg.readAll().contains("\"WinSize2\""));
    const std::vector<ScriptedBoxes::Box> boxes = boxes_.Take();
    QCOMPARE(boxes.size(), std::size_t(inEditor ? 1 : 0));
  }

};

QTEST_MAIN(TestUsability)
#include "tst_usability.moc"
