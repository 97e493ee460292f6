// The Options sheet as a user drives it: typing into the pages, switching
// between them, confirming and cancelling, with message boxes answered from a
// script and the settings in a registry file of the test's own.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/MessageBox.h"
#include "platform/Registry.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "settings/dialogs/OptionsDialog.h"
#include "settings/dialogs/OptionsPages.h"
#include "ui/QtStrings.h"
#include "ui/ModalDialog.h"

namespace fs = std::filesystem;

namespace {

// Page indexes on the sheet.
constexpr int kMemo = 0;
// Indexes count from 0 while the section headings further down count pages from 1, so index 2 is
// "Page 3" there.
constexpr int kSecurity = 2;
constexpr int kFont = 3;
constexpr int kMemoView = 5;

// One message box as the handler received it, kept so that a test can check number, order, wording
// and type after the sheet has closed.
struct ShownBox {
  QString text;
  QString caption;
  unsigned type;
};

QString Q(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)); }

}  // namespace

// Runs the real sheet on prop_ and looks at the outcome in three places: prop_, which pages write
// when they are applied, the registry file, which is written on OK, and the boxes recorded in
// shown_. RunSheet starts the modal sheet and hands it to a driver. What can be seen only while
// the sheet is up, such as focus or the current page, is copied into locals by the driver and
// compared afterwards.
class OptionsDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs these two around each data row as well as each function, so a row gets a fresh
  // folder, registry file and settings.
  void init();
  void cleanup();

  void rootFolder_data();
  void rootFolder();
  void rootWithBlanksAndBackslashesEntersHistoryFirst_data();
  void rootWithBlanksAndBackslashesEntersHistoryFirst();
  void rootFolderInHostForm();
  void applicationsInHostForm();
  void timeOut_data();
  void timeOut();
  void fontSize_data();
  void fontSize();
  void storedSizeOutsideTheListComesFirst();
  void useDefaultFontDisablesTheGroup();
  void fontFamiliesArePlain_data();
  void fontFamiliesArePlain();
  void leftPageIsKeptAfterCancel();
  void uncheckingSyncStoresKeepTitle();
  void toppageButtons();
  void confirmAppliesEveryShownPageAndSavesOnce();
  void saveFailureShowsMessage46();
  void longTextsStopWhereTyped_data();
  void longTextsStopWhereTyped();

 private:
  // Opens the sheet and calls `drive` with it once it is up; the driver ends
  // it with Ok() or Cancel(). A sheet still open afterwards is cancelled and
  // stayedOpen_ set.
  int RunSheet(const std::function<void(QDialog*)>& drive, std::u16string_view location = {});
  static QWidget* Page(QDialog* sheet, int index) {
    return sheet->findChild<QTabWidget*>(QStringLiteral("sheetTabs"))->widget(index);
  }
  static QTabWidget* Tabs(QDialog* sheet) {
    return sheet->findChild<QTabWidget*>(QStringLiteral("sheetTabs"));
  }
  // The buttons are found by object name; c1 and c2 correspond to the results 1 and 2 that
  // RunSheet returns.
  static void Ok(QDialog* sheet) { sheet->findChild<QPushButton*>(QStringLiteral("c1"))->click(); }
  static void Cancel(QDialog* sheet) {
    sheet->findChild<QPushButton*>(QStringLiteral("c2"))->click();
  }
  template <class T>
  static T* Item(QDialog* sheet, int page, int id) {
    // The lookup goes through the page because control ids repeat across the sheet: 1024 is one
    // check box on the first page and another on page index 7.
    return DialogItemAs<T>(Page(sheet, page), id);
  }
  // Registry value as seen after the sheet closed.
  static bool StoredDword(std::u16string_view name, DWORD* value) {
    // Reads through a key of its own rather than from prop_, so it shows what really reached the
    // registry. The result is false when the value was not written.
    RegistryKey key;
    return key.Create(kPropertyKey) && key.QueryDword(name, value);
  }
  // The folder's path has no slash at its end, so the relative part has to begin with one.
  std::string Host(const std::string& relative) const {
    return dir_->path().toStdString() + relative;
  }
  // The same path in the form the settings store, with backslashes.
  std::u16string Inside(const std::string& relative) const { return FromHostPath(Host(relative)); }

  std::unique_ptr<QTemporaryDir> dir_;
  Property prop_;
  // Return values for message boxes, used up from the front.
  std::deque<int> answers_;
  std::vector<ShownBox> shown_;
  // Set when the driver left the sheet open, which is how the tests recognise an OK that was
  // refused.
  bool stayedOpen_ = false;
};

void OptionsDialogTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  // Has to be set before Load, which would otherwise read settings from somewhere other than the
  // test's folder.
  qputenv("NERLO_REGISTRY", QByteArray::fromStdString(Host("/registry.reg")));
  prop_ = Property();
  bool firstRun = false;
  QVERIFY(prop_.Load(&firstRun));
  // The registry file does not exist yet, so this also proves that Load looked in the new folder.
  QVERIFY(firstRun);
  fs::create_directories(Host("/root"));
  // The root must be an existing folder: OK applies the first page too, and a missing root would
  // bring up the question whether to create it in tests about other pages.
  prop_.topDir = Inside("/root");
  answers_.clear();
  shown_.clear();
  stayedOpen_ = false;
  SetMessageBoxHandler(
      [this](std::u16string_view text, std::u16string_view caption, unsigned type) {
        shown_.push_back({Q(text), Q(caption), type});
        // A box without a scripted answer gets OK. Tests that expect no box must therefore check
        // that shown_ is empty.
        if (answers_.empty()) return IDOK;
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
      });
}

void OptionsDialogTest::cleanup() {
  SetMessageBoxHandler(nullptr);
  // Later code in the process must not be pointed at a folder that the next line removes.
  qunsetenv("NERLO_REGISTRY");
  dir_.reset();
}

int OptionsDialogTest::RunSheet(const std::function<void(QDialog*)>& drive,
                                std::u16string_view location) {
  // The timer is queued before the blocking call and fires inside the sheet's event loop. The
  // driver is copied into the lambda, so it does not depend on the caller's argument.
  QTimer::singleShot(0, [this, drive] {
    auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY(sheet);
    QCOMPARE(sheet->objectName(), QStringLiteral("propertySheet"));
    drive(sheet);
    // The sheet is still up when OK was refused or when a failed check ended the driver early.
    // Cancelling ends the modal loop, without which ShowOptionsDialog would not return. It also
    // makes the result 2, the same as for a deliberate Cancel.
    if (sheet->isVisible()) {
      stayedOpen_ = true;
      Cancel(sheet);
    }
  });
  return ShowOptionsDialog(&prop_, nullptr, location);
}

// --- Page 1: the root folder

void OptionsDialogTest::rootFolder_data() {
  QTest::addColumn<QString>("typed");  // "@" stands for the test's folder (inside form)
  QTest::addColumn<QList<int>>("answers");
  QTest::addColumn<bool>("accepted");
  QTest::addColumn<QList<int>>("messages");  // message numbers shown, in order
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("created");  // host path relative to the folder, or empty

  QTest::newRow("existing folder") << "@\\root" << QList<int>{} << true << QList<int>{} << "@\\root"
                                   << "";
  QTest::newRow("empty") << "" << QList<int>{} << false << QList<int>{} << ""
                         << "";
  // Blanks and an empty box are refused without a message, while a bare separator, also after
  // blanks, gets message 66.
  QTest::newRow("blanks only") << " \t " << QList<int>{} << false << QList<int>{} << ""
                               << "";
  QTest::newRow("backslash") << "\\" << QList<int>{} << false << QList<int>{66} << ""
                             << "";
  QTest::newRow("slash") << "/" << QList<int>{} << false << QList<int>{66} << ""
                         << "";
  QTest::newRow("backslash after blanks") << "  \\" << QList<int>{} << false << QList<int>{66} << ""
                                          << "";
  // Two levels are missing, since the test makes A beforehand: one question covers B and C
  // together.
  QTest::newRow("missing parents created")
      << "@\\A\\B\\C" << QList<int>{IDOK} << true << QList<int>{36} << "@\\A\\B\\C"
      << "/A/B/C";
  QTest::newRow("creation declined")
      << "@\\A\\B\\C" << QList<int>{IDCANCEL} << false << QList<int>{36} << ""
      << "";
  // Agreeing to message 36 is not enough: the creation then fails, message 28 follows and the
  // sheet stays open.
  QTest::newRow("relative path cannot be created")
      << "Notes\\New" << QList<int>{IDOK} << false << QList<int>{36, 28} << ""
      << "";
  // "file" is a plain file written by the test, so no folder can be made beneath it.
  QTest::newRow("a file in the way")
      << "@\\file\\sub" << QList<int>{IDOK} << false << QList<int>{36, 28} << ""
      << "";
}

void OptionsDialogTest::rootFolder() {
  QFETCH(QString, typed);
  QFETCH(QList<int>, answers);
  QFETCH(bool, accepted);
  QFETCH(QList<int>, messages);
  QFETCH(QString, stored);
  QFETCH(QString, created);
  fs::create_directories(Host("/A"));
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // sheet opens.
  std::ofstream(Host("/file")) << "x";
  const QString base = Q(Inside(""));
  typed.replace(u'@', base);
  stored.replace(u'@', base);
  answers_.assign(answers.begin(), answers.end());

  bool focusOnCombo = false;
  const int result = RunSheet([&](QDialog* sheet) {
    auto* combo = Item<QComboBox>(sheet, kMemo, 1002);
    combo->setEditText(typed);
    Ok(sheet);
    if (sheet->isVisible()) {
      QCOMPARE(Tabs(sheet)->currentIndex(), kMemo);
      QWidget* focus = sheet->focusWidget();
      // An editable combo box may hand the focus to its line edit, so a focused child of the box
      // counts too.
      focusOnCombo = focus == combo || (focus && focus->parentWidget() == combo);
    }
  });
  QList<int> numbers;
  for (const ShownBox& box : shown_)
    for (int n : {28, 36, 66})
      if (box.text == Q(Msg(n))) numbers.push_back(n);
  QCOMPARE(numbers, messages);
  // numbers holds just the three known messages; comparing the total as well catches a box with
  // some other text.
  QCOMPARE(shown_.size(), qsizetype(messages.size()));
  QCOMPARE(result, accepted ? 1 : 2);
  QCOMPARE(stayedOpen_, !accepted);
  if (accepted) {
    QCOMPARE(Q(prop_.topDir), stored);
  } else {
    QVERIFY(focusOnCombo);
    QCOMPARE(prop_.topDir, Inside("/root"));
  }
  if (!created.isEmpty()) QVERIFY(fs::is_directory(Host(created.toStdString())));
  // When the answer is Cancel or the creation fails, B must not be left behind half made.
  if (!accepted) QVERIFY(!fs::exists(Host("/A/B")));
  for (const ShownBox& box : shown_) {
    if (box.text == Q(Msg(36))) {
      QCOMPARE(box.caption, Q(Msg(37)));
      QCOMPARE(box.type, MB_OKCANCEL | MB_ICONQUESTION);
    } else if (box.text == Q(Msg(66))) {
      QCOMPARE(box.caption, QStringLiteral("Nerlo"));
      QCOMPARE(box.type, MB_OK | MB_ICONERROR);
    } else {
      QCOMPARE(box.caption, QStringLiteral("ERROR"));
    }
  }
}

void OptionsDialogTest::rootWithBlanksAndBackslashesEntersHistoryFirst_data() {
  QTest::addColumn<bool>("enterKey");  // confirmed with Enter in the box, else with OK
  QTest::newRow("OK button") << false;
  QTest::newRow("Enter in the box") << true;
}

void OptionsDialogTest::rootWithBlanksAndBackslashesEntersHistoryFirst() {
  QFETCH(bool, enterKey);
  fs::create_directories(Host("/Notes"));
  // The second entry differs from the folder typed later in the case of one letter, which is what
  // the comparison of the history at the end relies on.
  QVERIFY(SaveStringList(u"TopDirHistory", {u"\\older", Inside("/notes")}));
  // Three blanks in front and two backslashes behind; both must be gone from the stored root.
  const QString typed = "   " + Q(Inside("/Notes")) + "\\\\";
  const int result = RunSheet([&](QDialog* sheet) {
    auto* combo = Item<QComboBox>(sheet, kMemo, 1002);
    // The history fills the box, newest first, as the host writes paths.
    QCOMPARE(combo->count(), 2);
    // With a history present the box starts on its first entry, not on topDir, which is /root
    // here.
    QCOMPARE(combo->currentText(), QStringLiteral("/older"));
    combo->setEditText(typed);
    // Enter confirms the sheet; the typed text must not join the box's list
    // on the way, or the history would keep it as typed.
    if (enterKey)
      QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    else
      Ok(sheet);
  });
  QCOMPARE(result, 1);
  QVERIFY(!stayedOpen_);
  QCOMPARE(prop_.topDir, Inside("/Notes"));
  std::vector<std::u16string> history;
  QVERIFY(LoadStringList(u"TopDirHistory", &history));
  // The entry that differs only in case is the same one to the history.
  QCOMPARE(history, (std::vector<std::u16string>{Inside("/Notes"), u"\\older"}));
}

// The root folder is shown and typed as the host writes paths; the
// settings and the history keep the program's form.
void OptionsDialogTest::rootFolderInHostForm() {
  fs::create_directories(Host("/Notes/Sub"));
  QVERIFY(SaveStringList(u"TopDirHistory", {Inside("/root")}));
  QStringList shown;
  const int result = RunSheet([&](QDialog* sheet) {
    auto* combo = Item<QComboBox>(sheet, kMemo, 1002);
    for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
    shown << combo->currentText();
    // Typed with slashes and one at the end; it is stored with backslashes and without the last
    // one.
    combo->setEditText(QString::fromStdString(Host("/Notes/Sub/")));
    Ok(sheet);
  });
  QCOMPARE(result, 1);
  const QString root = QString::fromStdString(Host("/root"));
  QVERIFY(root.startsWith(QLatin1Char('/')));
  // One history entry plus the current text: both appear with slashes although they were saved
  // with backslashes.
  QCOMPARE(shown, (QStringList{root, root}));
  QCOMPARE(prop_.topDir, Inside("/Notes/Sub"));
  std::vector<std::u16string> history;
  QVERIFY(LoadStringList(u"TopDirHistory", &history));
  QCOMPARE(history, (std::vector<std::u16string>{Inside("/Notes/Sub"), Inside("/root")}));
}

// The applications' paths likewise.
void OptionsDialogTest::applicationsInHostForm() {
  prop_.extApp1 = u"\\usr\\bin\\vi";
  QString shown;
  const int result = RunSheet([&](QDialog* sheet) {
    Tabs(sheet)->setCurrentIndex(6);
    // The first path is only looked at. It must come back from OK with its backslashes, which
    // shows that converting there and back loses nothing.
    shown = Item<QLineEdit>(sheet, 6, 1025)->text();
    Item<QLineEdit>(sheet, 6, 1026)->setText(QStringLiteral("/usr/bin/emacs"));
    Ok(sheet);
  });
  QCOMPARE(result, 1);
  QCOMPARE(shown, QStringLiteral("/usr/bin/vi"));
  QCOMPARE(prop_.extApp1, u"\\usr\\bin\\vi");
  QCOMPARE(prop_.extApp2, u"\\usr\\bin\\emacs");
}

// --- Page 3: the password time-out

void OptionsDialogTest::timeOut_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("accepted");
  QTest::addColumn<int>("stored");
  QTest::newRow("0") << "0" << false << 0;
  QTest::newRow("61") << "61" << false << 0;
  QTest::newRow("-5") << "-5" << false << 0;
  QTest::newRow("letters") << "abc" << false << 0;
  QTest::newRow("60") << "60" << true << 60;
  QTest::newRow("1") << "1" << true << 1;
  // Reading stops at the first character that is not a digit, so "7min" counts as 7. The font size
  // is stricter and refuses "9a".
  QTest::newRow("leading digits") << "7min" << true << 7;
}

void OptionsDialogTest::timeOut() {
  QFETCH(QString, typed);
  QFETCH(bool, accepted);
  QFETCH(int, stored);
  // Starts at 0 so that the check box ticked below makes a visible difference: 1 if the page was
  // taken, 0 if it was refused.
  prop_.useSafeFileName = 0;
  bool keptOnPage = false;
  bool focusOnEdit = false;
  const int result = RunSheet([&](QDialog* sheet) {
    auto* tabs = Tabs(sheet);
    tabs->setCurrentIndex(kSecurity);
    Item<QLineEdit>(sheet, kSecurity, 1010)->setText(typed);
    Item<QCheckBox>(sheet, kSecurity, 1077)->setChecked(true);
    // Leaving the page applies it.
    tabs->setCurrentIndex(kFont);
    // A refused page puts the sheet back on itself, so the current index tells whether the change
    // of tab went through.
    keptOnPage = tabs->currentIndex() == kSecurity;
    focusOnEdit = sheet->focusWidget() == Item<QLineEdit>(sheet, kSecurity, 1010);
    // After a refusal the bad text is still there, so OK is refused too and RunSheet has to
    // cancel. That is why the expected result is 2.
    Ok(sheet);
  });
  QVERIFY(shown_.empty());
  QCOMPARE(keptOnPage, !accepted);
  QCOMPARE(result, accepted ? 1 : 2);
  if (accepted) {
    QCOMPARE(prop_.passTimeOut, stored);
    QCOMPARE(prop_.useSafeFileName, DWORD(1));
  } else {
    QVERIFY(focusOnEdit);
    // 5 is the value that Load left on the first run.
    QCOMPARE(prop_.passTimeOut, 5);
    // Nothing of a refused page is kept.
    QCOMPARE(prop_.useSafeFileName, DWORD(0));
  }
}

// --- Page 4: fonts

void OptionsDialogTest::fontSize_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("33") << "33" << true;
  QTest::newRow("6") << "6" << true;
  // The size must be a positive whole number with nothing after it, and one too large for 32 bits
  // is refused rather than wrapped.
  QTest::newRow("0") << "0" << false;
  QTest::newRow("9a") << "9a" << false;
  QTest::newRow("empty") << "" << false;
  QTest::newRow("negative") << "-9" << false;
  QTest::newRow("past 32 bits") << "99999999999" << false;
}

void OptionsDialogTest::fontSize() {
  QFETCH(QString, typed);
  QFETCH(bool, accepted);
  // A size other than -1 takes the editor group off the default font. Otherwise its fields would
  // be disabled and a bad size would not matter.
  prop_.detailsViewFontSize = 12;
  prop_.detailsViewFontName = u"nothing like it";
  QComboBox* size = nullptr;
  bool focusOnSize = false;
  QString face;
  const int result = RunSheet([&](QDialog* sheet) {
    Tabs(sheet)->setCurrentIndex(kFont);
    auto* faces = Item<QComboBox>(sheet, kFont, 1012);
    // An unknown stored face selects the first family.
    QCOMPARE(faces->currentIndex(), 0);
    face = faces->currentText();
    size = Item<QComboBox>(sheet, kFont, 1014);
    QCOMPARE(size->currentText(), QStringLiteral("12"));
    size->setEditText(typed);
    Item<QCheckBox>(sheet, kFont, 1060)->setChecked(true);
    Ok(sheet);
    QWidget* focus = sheet->focusWidget();
    focusOnSize = focus && (focus == size || focus->parentWidget() == size);
  });
  QCOMPARE(result, accepted ? 1 : 2);
  if (accepted) {
    QVERIFY(shown_.empty());
    QCOMPARE(prop_.detailsViewFontSize, typed.toInt());
    // The stored face name is limited to 31 characters, so a longer first family on the machine
    // running the test still compares equal.
    QCOMPARE(Q(prop_.detailsViewFontName), face.left(31));
    // A ticked box is stored as quality 5, an unticked one as 0.
    QCOMPARE(prop_.detailsViewFontQuality, std::uint8_t(5));
    // The tree group kept the default font.
    QCOMPARE(prop_.selectViewFontSize, -1);
    QVERIFY(prop_.selectViewFontName.empty());
  } else {
    QCOMPARE(shown_.size(), qsizetype(1));
    QCOMPARE(shown_[0].text, Q(Msg(112)));
    QCOMPARE(shown_[0].caption, QStringLiteral("Nerlo"));
    QCOMPARE(shown_[0].type, MB_OK | MB_ICONWARNING);
    QVERIFY(focusOnSize);
    QCOMPARE(prop_.detailsViewFontSize, 12);
  }
}

void OptionsDialogTest::storedSizeOutsideTheListComesFirst() {
  prop_.selectViewFontSize = 40;
  prop_.selectViewFontQuality = 5;
  RunSheet([&](QDialog* sheet) {
    Tabs(sheet)->setCurrentIndex(kFont);
    auto* size = Item<QComboBox>(sheet, kFont, 1013);
    QCOMPARE(size->itemText(0), QStringLiteral("40"));
    QCOMPARE(size->currentIndex(), 0);
    // The list itself has the 27 sizes from 6 to 32; 40 is not among them, so it is put in front
    // and makes 28.
    QCOMPARE(size->count(), 28);
    QCOMPARE(size->itemText(1), QStringLiteral("6"));
    QCOMPARE(size->itemText(27), QStringLiteral("32"));
    QVERIFY(Item<QCheckBox>(sheet, kFont, 1059)->isChecked());
    // The stored size is not -1, so the tree group counts as having a font of its own.
    QVERIFY(!Item<QCheckBox>(sheet, kFont, 1015)->isChecked());
    // The editor group has the default font: size 9 offered, group disabled.
    QCOMPARE(Item<QComboBox>(sheet, kFont, 1014)->currentText(), QStringLiteral("9"));
    for (int n = 0; n < Item<QComboBox>(sheet, kFont, 1012)->count(); ++n)
      QVERIFY(!Item<QComboBox>(sheet, kFont, 1012)->itemText(n).startsWith(u'@'));
    Cancel(sheet);
  });
  QVERIFY(!stayedOpen_);
}

void OptionsDialogTest::useDefaultFontDisablesTheGroup() {
  prop_.selectViewFontSize = 10;
  const int result = RunSheet([&](QDialog* sheet) {
    Tabs(sheet)->setCurrentIndex(kFont);
    auto* useDefault = Item<QCheckBox>(sheet, kFont, 1015);
    QVERIFY(Item<QComboBox>(sheet, kFont, 1011)->isEnabled());
    QVERIFY(!Item<QComboBox>(sheet, kFont, 1012)->isEnabled());
    // The bad size goes in while the group is still enabled. Had the group kept its own font, OK
    // would have been refused with message 112.
    Item<QComboBox>(sheet, kFont, 1013)->setEditText(QStringLiteral("bad"));
    useDefault->click();
    for (int id : {1011, 1013, 1059}) QVERIFY(!DialogItem(Page(sheet, kFont), id)->isEnabled());
    // A bad size in a group on the default font does not matter.
    Ok(sheet);
  });
  QCOMPARE(result, 1);
  // Choosing the default font replaces the stored size 10 with -1 and resets the quality.
  QCOMPARE(prop_.selectViewFontSize, -1);
  QCOMPARE(prop_.selectViewFontQuality, std::uint8_t(0));
}

// --- Leaving, cancelling, confirming

void OptionsDialogTest::leftPageIsKeptAfterCancel() {
  const int result = RunSheet([&](QDialog* sheet) {
    Tabs(sheet)->setCurrentIndex(kSecurity);
    Item<QLineEdit>(sheet, kSecurity, 1010)->setText(QStringLiteral("30"));
    Tabs(sheet)->setCurrentIndex(kFont);
    QCOMPARE(Tabs(sheet)->currentIndex(), kFont);
    Cancel(sheet);
  });
  QCOMPARE(result, 2);
  // Changing the tab has already written the page into prop_, and Cancel does not take that back.
  QCOMPARE(prop_.passTimeOut, 30);
  // Not saved: it waits for the next save.
  DWORD stored = 0;
  QVERIFY(!StoredDword(u"PassTimeOut", &stored));
}

void OptionsDialogTest::uncheckingSyncStoresKeepTitle() {
  // The setting is the reverse of the box: 0 shows as ticked, and clearing the tick stores 1.
  prop_.keepTitle = 0;
  const int result = RunSheet([&](QDialog* sheet) {
    auto* sync = Item<QCheckBox>(sheet, kMemo, 1024);
    QVERIFY(sync->isChecked());
    QCOMPARE(sync->text(), Q(Msg(236)));
    sync->click();
    Ok(sheet);
  });
  QCOMPARE(result, 1);
  DWORD keepTitle = 0;
  QVERIFY(StoredDword(u"KeepTitle", &keepTitle));
  QCOMPARE(keepTitle, DWORD(1));
}

void OptionsDialogTest::toppageButtons() {
  prop_.defaultNote = u"nerlo://default/old.txt";
  const int result = RunSheet(
      [&](QDialog* sheet) {
        Tabs(sheet)->setCurrentIndex(1);
        auto* edit = Item<QLineEdit>(sheet, 1, 1046);
        QCOMPARE(edit->text(), QStringLiteral("nerlo://default/old.txt"));
        // One button empties the field and the other fills in the location passed to RunSheet.
        // Clearing first proves that the final text comes from the second button and not from the
        // old note.
        Item<QPushButton>(sheet, 1, 1048)->click();
        QVERIFY(edit->text().isEmpty());
        Item<QPushButton>(sheet, 1, 1047)->click();
        Ok(sheet);
      },
      u"nerlo://default/Work/Plan.txt");
  QCOMPARE(result, 1);
  QCOMPARE(prop_.defaultNote, u"nerlo://default/Work/Plan.txt");
}

void OptionsDialogTest::confirmAppliesEveryShownPageAndSavesOnce() {
  prop_.dateFormat2 = u"untouched";
  const int result = RunSheet([&](QDialog* sheet) {
    auto* tabs = Tabs(sheet);
    tabs->setCurrentIndex(kMemoView);
    // 0 is below the smallest tab stop accepted, so the attempt to leave the page further down
    // must fail.
    Item<QLineEdit>(sheet, kMemoView, 1022)->setText(QStringLiteral("0"));
    // A tab stop of 0 keeps the user on the page, silently, but the check
    // box before it is already taken.
    Item<QCheckBox>(sheet, kMemoView, 1020)->setChecked(true);
    tabs->setCurrentIndex(8);
    QCOMPARE(tabs->currentIndex(), kMemoView);
    QCOMPARE(sheet->focusWidget(), Item<QLineEdit>(sheet, kMemoView, 1022));
    // Unlike the security page, this one writes its fields one after another, so a refusal leaves
    // those before the bad field changed in prop_.
    QCOMPARE(prop_.keepCaret, DWORD(1));
    Item<QLineEdit>(sheet, kMemoView, 1022)->setText(QStringLiteral("4"));
    tabs->setCurrentIndex(8);
    Item<QCheckBox>(sheet, 8, 1044)->setChecked(true);
    tabs->setCurrentIndex(7);
    Item<QCheckBox>(sheet, 7, 1024)->setChecked(true);
    Item<QCheckBox>(sheet, 7, 1037)->setChecked(true);
    tabs->setCurrentIndex(6);
    Item<QCheckBox>(sheet, 6, 1064)->setChecked(true);
    Item<QLineEdit>(sheet, 6, 1025)->setText(QStringLiteral("\\usr\\bin\\vi"));
    // Both over-long texts, 300 characters each, end up at the limit of their field: 259 for the
    // application, 254 for the date format.
    Item<QLineEdit>(sheet, 6, 1026)->setText(QString(300, u'x'));
    tabs->setCurrentIndex(4);
    Item<QLineEdit>(sheet, 4, 1017)->setText(QString(300, u'%'));
    // OK on the date page applies it as well as the pages shown before.
    Ok(sheet);
  });
  QVERIFY(shown_.empty());
  QCOMPARE(result, 1);
  DWORD value = 0;
  QVERIFY(StoredDword(u"Tabstop", &value));
  QCOMPARE(value, DWORD(4));
  QVERIFY(StoredDword(u"SipSizeDelta", &value));
  QCOMPARE(value, DWORD(16));
  QVERIFY(StoredDword(u"AppButton3", &value));
  QCOMPARE(value, DWORD(1));
  // AppButton4 is stored as 0 rather than left out, so the read succeeds for a button that is off
  // too.
  QVERIFY(StoredDword(u"AppButton4", &value));
  QCOMPARE(value, DWORD(0));
  QVERIFY(StoredDword(u"DisableExtraActionButton", &value));
  QCOMPARE(value, DWORD(1));
  QCOMPARE(prop_.extApp1, u"\\usr\\bin\\vi");
  QCOMPARE(prop_.extApp2.size(), std::size_t(259));
  QCOMPARE(prop_.useSoftwareAssoc, DWORD(1));
  QCOMPARE(prop_.dateFormat1.size(), std::size_t(254));
  // The second date format was shown and written back as it was.
  QCOMPARE(prop_.dateFormat2, u"untouched");
}

void OptionsDialogTest::saveFailureShowsMessage46() {
  // The registry file cannot be written where a file stands for its folder.
  std::ofstream(Host("/blocker")) << "x";
  // The path is switched after init has loaded the settings, so the save is the step that meets
  // the unusable path.
  qputenv("NERLO_REGISTRY", QByteArray::fromStdString(Host("/blocker/registry.reg")));
  const int result = RunSheet([&](QDialog* sheet) { Ok(sheet); });
  // A failed save does not hold the sheet open: the result is that of an accepted sheet and the
  // message is the sole sign.
  QCOMPARE(result, 1);
  QCOMPARE(shown_.size(), qsizetype(1));
  QCOMPARE(shown_[0].text, Q(Msg(46)));
  QCOMPARE(shown_[0].caption, QStringLiteral("ERROR"));
  QCOMPARE(shown_[0].type, MB_OK | MB_ICONERROR);
}


void OptionsDialogTest::longTextsStopWhereTyped_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<int>("id");
  QTest::addColumn<int>("limit");
  QTest::newRow("root folder") << kMemo << 1002 << 259;
  QTest::newRow("default note") << 1 << 1046 << 259;
  QTest::newRow("date format 1") << 4 << 1017 << 254;
  QTest::newRow("date format 2") << 4 << 1018 << 254;
  QTest::newRow("application 1") << 6 << 1025 << 259;
}

// A field whose text is kept in a fixed length takes no more characters
// than that as they are typed, instead of cutting the text without a word
// when the sheet is confirmed.
void OptionsDialogTest::longTextsStopWhereTyped() {
  QFETCH(int, page);
  QFETCH(int, id);
  QFETCH(int, limit);
  // Stays -1 if the driver ends early, which cannot match a limit.
  int length = -1;
  RunSheet([&](QDialog* sheet) {
    Tabs(sheet)->setCurrentIndex(page);
    QWidget* control = DialogItem(Page(sheet, page), id);
    QLineEdit* edit = qobject_cast<QLineEdit*>(control);
    // The root folder sits in a combo box, so its inner line edit is the one to type into; the
    // other rows name line edits directly.
    if (auto* combo = qobject_cast<QComboBox*>(control)) edit = combo->lineEdit();
    QVERIFY(edit);
    // Text already in the field would use up part of the limit and spoil the count.
    edit->clear();
    // Real key events, 40 more than fit, so the field itself has to turn the surplus away while
    // typing.
    QTest::keyClicks(edit, QString(limit + 40, QLatin1Char('a')));
    length = edit->text().size();
    Cancel(sheet);
  });
  QCOMPARE(length, limit);
}


void OptionsDialogTest::fontFamiliesArePlain_data() {
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("shown");
  QTest::newRow("foundry mark dropped") << "DejaVu Sans [UKWN]" << "DejaVu Sans";
  QTest::newRow("not installed, kept") << "No Such Family" << "No Such Family";
}

// The face list holds each family once under its own name, without the
// font database's foundry marks; the stored family is shown (also one not
// installed here) and stored again as shown.
void OptionsDialogTest::fontFamiliesArePlain() {
  QFETCH(QString, stored);
  QFETCH(QString, shown);
  prop_.selectViewFontName = FromQ(stored);
  // Without a size the tree group would be on the default font and the stored face would not
  // survive OK.
  prop_.selectViewFontSize = 12;
  QStringList faces;
  QString current;
  const int result = RunSheet([&](QDialog* sheet) {
    Tabs(sheet)->setCurrentIndex(kFont);
    auto* face = Item<QComboBox>(sheet, kFont, 1011);
    for (int n = 0; n < face->count(); ++n) faces << face->itemText(n);
    current = face->currentText();
    Ok(sheet);
  });
  QCOMPARE(result, 1);
  QCOMPARE(current, shown);
  for (const QString& f : faces) QVERIFY2(!f.contains(QStringLiteral(" [")), qPrintable(f));
  QStringList unique;
  // Collects the names without regard to case; if the count then equals that of the list, no
  // family appeared twice.
  for (const QString& f : faces)
    if (!unique.contains(f, Qt::CaseInsensitive)) unique << f;
  QCOMPARE(unique.size(), faces.size());
  // OK stores the plain name, so "DejaVu Sans [UKWN]" becomes "DejaVu Sans" in the settings
  // although the user changed nothing.
  QCOMPARE(ToQ(prop_.selectViewFontName), shown);
}

QTEST_MAIN(OptionsDialogTest)
#include "tst_optionsdialog.moc"
