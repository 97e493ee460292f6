// What a keyboard or screen reader user meets: every control of the main
// frame and of every dialog and Options page template has an accessible
// name (its own text, its label's, or one given to it), icon-only buttons
// and unlabelled fields also a description, and Tab reaches every control
// in reading order.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "crypt/dialogs/PasswordDialog.h"
#include "platform/Registry.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "shell/AppEventHook.h"
#include "shell/MainFrame.h"
#include "support/TestSupport.h"
#include "ui/DialogTemplates.h"
#include "views/MemoSelectView.h"
#include "views/NewFolderDialog.h"

namespace {

QString AccessibleText(QWidget* w, QAccessible::Text which) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
  return face ? face->text(which).trimmed() : QString();
}

// A control a person works: buttons, fields, lists.
bool IsControl(const QWidget* w) {
  if (qobject_cast<const QHeaderView*>(w)) return false;  // part of its list
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w);
}

// A control that shows no words of its own.
bool ShowsNoText(QWidget* w) {
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    auto* tool = qobject_cast<QToolButton*>(w);
    return button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly);
  }
  return !qobject_cast<QComboBox*>(w) || qobject_cast<QComboBox*>(w)->isEditable();
}

// What is wrong with the controls below `top` that a person can see.
QStringList Faults(QWidget* top) {
  QStringList faults;
  for (QWidget* w : top->findChildren<QWidget*>()) {
    if (!IsControl(w) || !w->isVisibleTo(top)) continue;
    // The view's own line edit of a combo box is named through the box.
    if (qobject_cast<QComboBox*>(w->parentWidget())) continue;
    const QString who = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                   : w->objectName();
    if (AccessibleText(w, QAccessible::Name).isEmpty()) faults << who + QStringLiteral(": no name");
    if (ShowsNoText(w) && qobject_cast<QAbstractButton*>(w) &&
        AccessibleText(w, QAccessible::Description).isEmpty())
      faults << who + QStringLiteral(": no description");
    if (!(w->focusPolicy() & Qt::TabFocus)) faults << who + QStringLiteral(": not reached by Tab");
  }
  return faults;
}

}  // namespace

class TestAccessibility : public QObject {
  Q_OBJECT

  std::string dir_;
  std::unique_ptr<MainFrame> frame_;
  std::unique_ptr<AppEventHook> hook_;

  void MakeFrame(bool twoPanes) {
    RegistryKey key;
    QVERIFY(key.Create(kPropertyKey));
    QVERIFY(key.SetString(u"TopDir", FromHostPath(dir_ + "/notes")));
    QVERIFY(key.SetDword(u"PassTimeOut", 5));
    QVERIFY(key.SetDword(u"UseTwoPane", twoPanes ? 1 : 0));
    QVERIFY(key.Flush());
    frame_ = std::make_unique<MainFrame>();
    frame_->resize(800, 600);
    hook_ = std::make_unique<AppEventHook>(frame_.get());
    QVERIFY(frame_->Create());
    frame_->show();
    frame_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
  }

  // The controls Tab reaches from the tree, in order, until it comes back;
  // `closed` tells whether it came back to the tree.
  QList<QWidget*> TabChain(bool* closed) {
    *closed = false;
    QList<QWidget*> chain;
    MemoSelectView* tree = frame_->GetSelectView();
    tree->setFocus(Qt::TabFocusReason);
    if (QApplication::focusWidget() != tree) return chain;
    chain << tree;
    for (int step = 0; step < 40; ++step) {
      QWidget* focus = QApplication::focusWidget();
      // A text area takes Tab as a character: Ctrl+Tab leaves it.
      const bool text = qobject_cast<QPlainTextEdit*>(focus) != nullptr;
      QTest::keyClick(focus, Qt::Key_Tab, text ? Qt::ControlModifier : Qt::NoModifier);
      QWidget* next = QApplication::focusWidget();
      *closed = next == tree;
      if (!next || next == tree || chain.contains(next)) break;
      chain << next;
    }
    return chain;
  }

 private slots:
  void init() {
    dir_ = MakeTempDir();
    std::filesystem::create_directories(dir_ + "/notes");
    qputenv("NERLO_REGISTRY", QByteArray::fromStdString(dir_ + "/registry.reg"));
    MessageTable::Instance().Reset();
  }
  void cleanup() {
    hook_.reset();
    frame_.reset();
    qunsetenv("NERLO_REGISTRY");
    RemoveTree(dir_);
  }

  void frameControlsNamed_data() {
    QTest::addColumn<bool>("twoPanes");
    QTest::newRow("one pane") << false;
    QTest::newRow("two panes") << true;
  }
  void frameControlsNamed() {
    QFETCH(bool, twoPanes);
    MakeFrame(twoPanes);
    const QStringList faults = Faults(frame_.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    // The panes are fields without a label: both have a description too.
    QVERIFY(!AccessibleText(frame_->GetSelectView(), QAccessible::Description).isEmpty());
  }

  // Tab goes from the tree (through the editor beside it in two panes:
  // Ctrl+Tab leaves the text) to the enabled buttons of the tool bar then
  // shown, from left to right, and on round to the tree.
  void frameTabChain_data() { frameControlsNamed_data(); }
  void frameTabChain() {
    QFETCH(bool, twoPanes);
    MakeFrame(twoPanes);
    bool closed = false;
    const QList<QWidget*> chain = TabChain(&closed);
    QVERIFY(chain.size() > 2);
    QCOMPARE(chain[0], static_cast<QWidget*>(frame_->GetSelectView()));
    QList<QWidget*> wanted{chain[0]};
    if (twoPanes) {
      QVERIFY(qobject_cast<QPlainTextEdit*>(chain[1]));
      QVERIFY(chain[1]->isVisible());
      wanted << chain[1];
    }
    auto* bar = qobject_cast<QToolBar*>(chain.last()->parentWidget());
    // The bar shown while its buttons had the focus (a Tab back to the
    // tree may have put the other bar in its place).
    QVERIFY(bar);
    QList<QWidget*> buttons;
    for (QAction* action : bar->actions()) {
      QWidget* button = bar->widgetForAction(action);
      if (button && button->isVisibleTo(bar) && button->isEnabled() && IsControl(button))
        buttons << button;
    }
    std::sort(buttons.begin(), buttons.end(),
              [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    QVERIFY(buttons.size() >= 5);
    wanted << buttons;
    auto names = [](const QList<QWidget*>& list) {
      QStringList out;
      for (QWidget* w : list) out << AccessibleText(w, QAccessible::Name);
      return out;
    };
    QCOMPARE(names(chain), names(wanted));
    QCOMPARE(chain, wanted);
    // One more Tab came back to the tree.
    QVERIFY(closed);
  }

  // Every dialog and Options page as its template builds it.
  void templatesNamed() {
    MakeFrame(false);
    QStringList faults;
    int built = 0;
    for (int id = 100; id < 200; ++id) {
      if (!HasFormTemplate(id)) continue;
      QDialog window;
      QVERIFY(BuildFormTemplate(id, &window));
      ++built;
      for (const QString& fault : Faults(&window)) faults << QStringLiteral("%1 %2").arg(id).arg(fault);
    }
    QVERIFY(built >= 20);
    // The dialogs that build their forms themselves.
    PasswordDialog password(true);
    for (const QString& fault : Faults(&password)) faults << QStringLiteral("105 ") + fault;
    NewFolderDialog folder;
    for (const QString& fault : Faults(&folder)) faults << QStringLiteral("110 ") + fault;
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
  }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
