// The folder and application chooser driven through its tree and buttons.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "support/QtTestSupport.h"
#include "ui/ModalMessageBox.h"
#include "views/FileChooser.h"

class FileChooserTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { MessageTable::Instance().Reset(); }
  void rootInFolderMode();
  void folderMode();
  void fileModeShowsProgramsOnly();
  void collapseMovesSelectionToFolder();
  void cancel();
  void opensAtTheCurrentFolder_data();
  void opensAtTheCurrentFolder();
  void longNamesShownWhole();
};

namespace {

// Runs `script` on the dialog once it is up.
void OnDialog(std::function<void(QDialog*, QTreeWidget*, QPushButton*, QPushButton*)> script) {
  QTimer::singleShot(0, [script] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    script(dialog, dialog->findChild<QTreeWidget*>(QStringLiteral("c1004")),
           dialog->findChild<QPushButton*>(QStringLiteral("c1")),
           dialog->findChild<QPushButton*>(QStringLiteral("c2")));
  });
}

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* item, const QString& name) {
  for (int i = 0; i < item->childCount(); ++i) {
    if (item->child(i)->text(0) == name) return item->child(i);
  }
  return nullptr;
}

QStringList Names(QTreeWidgetItem* item) {
  QStringList out;
  for (int i = 0; i < item->childCount(); ++i) out << item->child(i)->text(0);
  return out;
}

// Expands from the root down to a host folder; the item of that folder.
QTreeWidgetItem* Walk(QTreeWidget* tree, const QString& hostPath) {
  QTreeWidgetItem* item = tree->topLevelItem(0);
  item->setExpanded(true);
  for (const QString& part : hostPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    item = ChildNamed(item, part);
    if (!item) return nullptr;
    item->setExpanded(true);
  }
  return item;
}

}  // namespace

void FileChooserTest::rootInFolderMode() {
  FileChooser chooser;
  OnDialog([](QDialog* dialog, QTreeWidget* tree, QPushButton* ok, QPushButton*) {
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Pick"));
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    // The top of the file system as the host writes it.
    QCOMPARE(root->text(0), QStringLiteral("/"));
    QVERIFY(!root->isExpanded());
    QCOMPARE(Names(root), QStringList{"DUMMY"});
    QVERIFY(!ok->isEnabled());
    tree->setCurrentItem(root);
    QVERIFY(ok->isEnabled());
    ok->click();
  });
  QCOMPARE(chooser.Run(nullptr, u"Pick"), 1);
  QCOMPARE(QString::fromStdU16String(chooser.GetResult()), QStringLiteral("\\"));
  QVERIFY(!IsModalFlagSet());
  chooser.Release();
}

void FileChooserTest::folderMode() {
  QTemporaryDir tmp;
  QVERIFY(QDir().mkpath(tmp.filePath("Notes/b")));
  QVERIFY(QDir().mkpath(tmp.filePath("Notes/A")));
  QVERIFY(QDir().mkpath(tmp.filePath("Notes/.hidden")));
  QFile(tmp.filePath("Notes/file.txt")).open(QIODevice::WriteOnly);
  FileChooser chooser;
  OnDialog([&](QDialog*, QTreeWidget* tree, QPushButton* ok, QPushButton*) {
    QTreeWidgetItem* notes = Walk(tree, tmp.filePath("Notes"));
    QVERIFY(notes);
    // Folders only, in name order without regard to case, hidden ones too.
    QCOMPARE(Names(notes), (QStringList{".hidden", "A", "b"}));
    QCOMPARE(Names(notes->child(1)), QStringList{"DUMMY"});
    // Collapsed and expanded again, the folder is listed afresh.
    notes->setExpanded(false);
    QCOMPARE(Names(notes), QStringList{"DUMMY"});
    QVERIFY(QDir().mkpath(tmp.filePath("Notes/C")));
    notes->setExpanded(true);
    QCOMPARE(Names(notes), (QStringList{".hidden", "A", "b", "C"}));
    tree->setCurrentItem(ChildNamed(notes, "b"));
    ok->click();
  });
  QCOMPARE(chooser.Run(nullptr, Msg(38)), 1);
  QCOMPARE(QString::fromStdU16String(chooser.GetResult()),
           QString::fromStdU16String(FromHostPath(tmp.filePath("Notes/b").toStdString())) + "\\");
}

void FileChooserTest::fileModeShowsProgramsOnly() {
  QTemporaryDir tmp;
  QVERIFY(QDir().mkpath(tmp.filePath("Apps/sub")));
  for (const char* name : {"zed.sh", "Editor", "data.txt", "tool.exe"}) {
    QFile f(tmp.filePath(QStringLiteral("Apps/") + name));
    QVERIFY(f.open(QIODevice::WriteOnly));
  }
  QFile::setPermissions(tmp.filePath("Apps/zed.sh"), QFile::ReadOwner | QFile::ExeOwner);
  QFile::setPermissions(tmp.filePath("Apps/Editor"), QFile::ReadOwner | QFile::ExeOwner);
  FileChooser chooser;
  OnDialog([&](QDialog*, QTreeWidget* tree, QPushButton* ok, QPushButton*) {
    QTreeWidgetItem* apps = Walk(tree, tmp.filePath("Apps"));
    QVERIFY(apps);
    QCOMPARE(Names(apps), (QStringList{"sub", "Editor", "tool.exe", "zed.sh"}));
    tree->setCurrentItem(ChildNamed(apps, "sub"));
    QVERIFY(!ok->isEnabled());
    tree->setCurrentItem(ChildNamed(apps, "Editor"));
    QVERIFY(ok->isEnabled());
    ok->click();
  });
  QCOMPARE(chooser.Run(nullptr, Msg(277), u"*.exe"), 1);
  QCOMPARE(QString::fromStdU16String(chooser.GetResult()),
           QString::fromStdU16String(FromHostPath(tmp.filePath("Apps/Editor").toStdString())));
}

// Collapsing a folder with the selection deeper down selects the folder, so
// OK follows: off in file mode, on in folder mode with the folder's path.
void FileChooserTest::collapseMovesSelectionToFolder() {
  QTemporaryDir tmp;
  QVERIFY(QDir().mkpath(tmp.filePath("Apps/bin/sub")));
  QVERIFY(QFile(tmp.filePath("Apps/bin/tool.exe")).open(QIODevice::WriteOnly));
  for (const bool fileMode : {true, false}) {
    FileChooser chooser;
    QString selected;
    bool okEnabled = !fileMode;
    OnDialog([&](QDialog* dialog, QTreeWidget* tree, QPushButton* ok, QPushButton*) {
      QTreeWidgetItem* bin = Walk(tree, tmp.filePath("Apps/bin"));
      QTreeWidgetItem* deeper = bin ? ChildNamed(bin, fileMode ? "tool.exe" : "sub") : nullptr;
      if (deeper) {
        tree->setCurrentItem(deeper);
        bin->parent()->setExpanded(false);
        selected = tree->currentItem() ? tree->currentItem()->text(0) : QString();
        okEnabled = ok->isEnabled();
      }
      // Cancel whatever was seen; OK only when it is what folder mode expects.
      if (!fileMode && selected == "Apps" && okEnabled) {
        ok->click();
      } else {
        dialog->reject();
      }
    });
    const int result = chooser.Run(nullptr, u"Pick", fileMode ? u"*.exe" : u"");
    QCOMPARE(selected, QStringLiteral("Apps"));
    QCOMPARE(okEnabled, !fileMode);
    QCOMPARE(result, fileMode ? 2 : 1);
    if (!fileMode) {
      QCOMPARE(QString::fromStdU16String(chooser.GetResult()),
               QString::fromStdU16String(FromHostPath(tmp.filePath("Apps").toStdString())) + "\\");
    }
  }
}

void FileChooserTest::cancel() {
  FileChooser chooser;
  OnDialog([](QDialog*, QTreeWidget*, QPushButton*, QPushButton* cancel) { cancel->click(); });
  QCOMPARE(chooser.Run(nullptr, u"Pick"), 2);
  QVERIFY(chooser.GetResult().empty());
}

void FileChooserTest::opensAtTheCurrentFolder_data() {
  QTest::addColumn<QString>("start");     // below the temporary folder
  QTest::addColumn<QString>("selected");  // what is selected and chosen
  QTest::newRow("existing folder") << "Notes/b/" << "Notes/b";
  QTest::newRow("deeper part missing") << "Notes/b/gone/deeper/" << "Notes/b";
}

// The chooser opens at the folder it is given, expanded down to it and
// with it selected, so OK keeps the current choice.
void FileChooserTest::opensAtTheCurrentFolder() {
  QFETCH(QString, start);
  QFETCH(QString, selected);
  QTemporaryDir tmp;
  QVERIFY(QDir().mkpath(tmp.filePath("Notes/b/c")));
  const std::u16string startPath = FromHostPath(tmp.filePath(start).toStdString()) + u"\\";
  FileChooser chooser;
  QString current;
  bool okEnabled = false;
  OnDialog([&](QDialog*, QTreeWidget* tree, QPushButton* ok, QPushButton*) {
    QTreeWidgetItem* item = tree->currentItem();
    current = item ? item->text(0) : QString();
    okEnabled = ok->isEnabled();
    QVERIFY(item && item->parent() && item->parent()->isExpanded());
    ok->click();
  });
  QCOMPARE(chooser.Run(nullptr, Msg(38), {}, startPath), 1);
  QCOMPARE(current, QFileInfo(tmp.filePath(selected)).fileName());
  QVERIFY(okEnabled);
  QCOMPARE(QString::fromStdU16String(chooser.GetResult()),
           QString::fromStdU16String(FromHostPath(tmp.filePath(selected).toStdString())) + "\\");
}

// A folder name longer than the dialog's first width is shown whole: the
// list widens to it (the screen here is larger than a handheld's).
void FileChooserTest::longNamesShownWhole() {
  QTemporaryDir tmp;
  const QString name = QStringLiteral("Quarterly planning for the second half of the year, drafts");
  QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("Notes/") + name)));
  const std::u16string startPath =
      FromHostPath(tmp.filePath(QStringLiteral("Notes/") + name).toStdString()) + u"\\";
  FileChooser chooser;
  QString cut = QStringLiteral("<no dialog>");
  QString current;
  bool inside = false;
  OnDialog([&](QDialog* dialog, QTreeWidget* tree, QPushButton*, QPushButton* cancel) {
    // Whatever is seen, the dialog is closed, so that a failure cannot hang.
    (void)QTest::qWaitFor([&] { return tree->isVisible() && CutColumns(tree).isEmpty(); });
    current = tree->currentItem() ? tree->currentItem()->text(0) : QString();
    cut = CutColumns(tree);
    inside = dialog->rect().contains(tree->geometry());
    cancel->click();
  });
  QCOMPARE(chooser.Run(nullptr, Msg(38), {}, startPath), 2);
  QCOMPARE(current, name);
  QCOMPARE(cut, QString());
  QVERIFY(inside);
}

QTEST_MAIN(FileChooserTest)
#include "tst_filechooser.moc"
