// Find, Find next and Find previous driven through the real main frame
// (OnCommand with the find command ids) over a temporary note tree: the
// tree walk behind dialog 122 on its worker thread, the editor's search,
// the password asked for on the GUI thread while the worker waits, the
// failures and Cancel.
#include <QLabel>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "FindTestSupport.h"
#include "crypt/CryptManager.h"
#include "crypt/PasswordManager.h"
#include "foundation/Strings.h"
#include "platform/Registry.h"
#include "platform/Win32.h"
#include "search/SearchEngine.h"
#include "search/dialogs/FindDialog.h"
#include "search/TreeWalk.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "shell/MainFrame.h"
#include "support/RunawayPatterns.h"
#include "support/TestSupport.h"
#include "ui/CommandIds.h"
#include "views/MemoManager.h"
#include "views/MemoSelectView.h"
#include "views/SimpleEditor.h"

namespace fs = std::filesystem;

namespace {

constexpr char kPassword[] = "pw";

// A fixed clock that tests move forward; read from both threads.
std::atomic<std::uint64_t> clockNow{133000000000000000ULL};

QString Uri(const char* path) { return QStringLiteral("nerlo://default/") + path; }

struct Expected {
  int command;
  const char* note;  // the note open and selected afterwards
  int caret;         // the match's start in the note (CR LF counts two)
  bool notFound;     // "String not found" was shown instead
  int pane;
};

// Holds the search worker at the first note whose path ends with a given
// text until the test opens the gate, so a step that must run while the
// walk is still going on does not depend on how fast the worker is. The
// wait is bounded: a test that fails before opening it cannot hang.
class WalkGate {
 public:
  void HoldAt(std::u16string suffix) {
    suffix_ = std::move(suffix);
    SetTreeWalkNoteHookForTesting([this](std::u16string_view path) {
      if (path.size() < suffix_.size() || path.substr(path.size() - suffix_.size()) != suffix_) {
        return;
      }
      std::unique_lock<std::mutex> lock(mutex_);
      reached_ = true;
      changed_.notify_all();
      changed_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; });
    });
  }
  bool Reached() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reached_;
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Called with no walk running.
  void Reset() {
    Open();
    SetTreeWalkNoteHookForTesting(nullptr);
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    reached_ = false;
  }

 private:
  std::u16string suffix_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = false;
};

}  // namespace

class TestFindCommands : public QObject {
  Q_OBJECT

 private:
  std::string dir_;
  std::string root_;
  ScriptedBoxes boxes_;
  WalkGate gate_;
  std::unique_ptr<MainFrame> frame_;

  void WriteNote(const std::string& relative, const std::string& text) {
    const fs::path p = fs::path(root_) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  void WriteEncrypted(const std::string& relative, const std::string& text) {
    const fs::path p = fs::path(root_) / relative;
    fs::create_directories(p.parent_path());
    CryptManager crypt;
    QVERIFY(crypt.Init(kPassword, sizeof kPassword - 1));
    QVERIFY(crypt.EncryptAndStore(text.data(), text.size(), FromHostPath(p.string())));
  }
  // A, B and C first, then the notes of the root:
  // A\apple.txt, A\zed.txt, B\banana.txt, C\secret.chi, carrot.txt, date.txt.
  void SmallTree() {
    WriteNote("A/apple.txt", "one apple\r\ntwo apple\r\n");
    WriteNote("A/zed.txt", "nothing here");
    WriteNote("B/banana.txt", "banana and apple pie");
    WriteEncrypted("C/secret.chi", "hidden treasure");
    WriteNote("carrot.txt", "no fruit");
    WriteNote("date.txt", "an apple a day");
  }
  // aaa\trigger.chi, 4000 notes below big\, then zzz.txt with the only match.
  void BigTree() {
    WriteEncrypted("aaa/trigger.chi", "nothing to see");
    const std::string filler(200, 'x');
    for (int f = 0; f < 40; ++f) {
      for (int n = 0; n < 100; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "big/f%02d/n%03d.txt", f, n);
        WriteNote(name, "note " + std::to_string(n) + "\r\n" + filler);
      }
    }
    WriteNote("zzz.txt", "a needle in the haystack");
  }

  void MakeFrame() {
    frame_ = std::make_unique<MainFrame>();
    frame_->resize(480, 640);
    QVERIFY(frame_->Create());
    frame_->show();
    Tree()->setCurrentItem(Tree()->GetNoteRoot());
  }

  MemoSelectView* Tree() const { return frame_->GetSelectView(); }
  MemoManager* Manager() const { return frame_->GetMemoManager(); }
  SimpleEditor* Editor() const {
    auto* editor = static_cast<SimpleEditor*>(frame_->GetDetailsView());
    if (!editor) qFatal("the frame has no editor");
    return editor;
  }
  PasswordManager* Passwords() const { return frame_->GetPasswordManager(); }
  QString SelectedUri() const {
    std::u16string uri;
    return Tree()->GetURIString(uri) ? Q(uri) : QString();
  }
  QString EditorUri() const {
    const char16_t* uri = Editor()->GetLocation();
    return uri ? Q(uri) : QString();
  }
  QString EditorSelection() const { return Editor()->ActiveWindow()->textCursor().selectedText(); }

  // One command with the dialogs it opens answered by `script`.
  void Command(int command, ModalScript& script) {
    frame_->OnCommand(command);
    QVERIFY2(script.Done(), "a dialog the test expected did not come up");
    QVERIFY2(script.Unexpected().isEmpty(), qPrintable(script.Unexpected().join(',')));
  }
  void FindFromTree(const FindAnswer& answer, ModalScript& script) {
    script.ExpectFirst(QStringLiteral("Dialog121"),
                       [answer](QDialog* d) { AnswerFind(d, answer); });
    Command(kCmdFind, script);
  }

  static void ExpectOneBox(const std::vector<ScriptedBoxes::Box>& boxes, const QString& text,
                           unsigned icon) {
    QCOMPARE(static_cast<int>(boxes.size()), 1);
    QCOMPARE(boxes[0].text, text);
    QCOMPARE(boxes[0].caption, QStringLiteral("Nerlo"));
    QCOMPARE(boxes[0].type & 0xF0u, icon);
  }

 private slots:
  void initTestCase() {
    SetClockForTesting([] { return FILETIME(clockNow.load()); });
  }
  void cleanupTestCase() { SetClockForTesting(nullptr); }

  void init() {
    dir_ = MakeTempDir();
    root_ = dir_ + "/notes";
    fs::create_directories(root_);
    qputenv("NERLO_REGISTRY", QByteArray::fromStdString(dir_ + "/registry.reg"));
    RegistryKey key;
    QVERIFY(key.Create(kPropertyKey));
    QVERIFY(key.SetString(u"TopDir", FromHostPath(root_)));
    QVERIFY(key.SetDword(u"PassTimeOut", 5));
    QVERIFY(key.SetDword(u"UseTwoPane", 0));
    QVERIFY(key.Flush());
    // A box left by a test that failed early must not count in the next one.
    boxes_.Take();
    // Each case answers the Find dialog from its first state.
    FindDialog::ResetSessionOptionsForTesting();
    boxes_.Install();
  }
  void cleanup() {
    gate_.Open();
    frame_.reset();
    gate_.Reset();
    boxes_.Uninstall();
    qunsetenv("NERLO_REGISTRY");
    RemoveTree(dir_);
  }

  // From the root node: every note in walk order, forward through the
  // matches inside a note and on into the next notes, then backward.
  void treeSearchForwardAndBackward() {
    SmallTree();
    MakeFrame();
    ModalScript script;
    FindFromTree({QStringLiteral("apple")}, script);
    QVERIFY(frame_->StartedInList());

    const Expected steps[] = {
        {kCmdFind, "A/apple.txt", 4, false, kPaneEditor},
        {kCmdFindNext, "A/apple.txt", 15, false, kPaneEditor},
        // The encrypted note is passed over without a password.
        {kCmdFindNext, "B/banana.txt", 11, false, kPaneEditor},
        {kCmdFindNext, "date.txt", 3, false, kPaneEditor},
        // Nothing after the last match: the selection stays on it.
        {kCmdFindNext, "date.txt", 3, true, kPaneTree},
        {kCmdFindPrev, "B/banana.txt", 11, false, kPaneEditor},
        // Backward in the note finds nothing before its first match; the
        // note found before it opens at its first match.
        {kCmdFindPrev, "A/apple.txt", 4, false, kPaneEditor},
        {kCmdFindPrev, "A/apple.txt", 4, true, kPaneTree},
    };
    for (const Expected& step : steps) {
      const QByteArray where = QByteArray::number(step.command) + " to " + step.note;
      if (step.command != kCmdFind) Command(step.command, script);
      const auto boxes = boxes_.Take();
      if (step.notFound) {
        ExpectOneBox(boxes, Q(Msg(51)), MB_ICONINFORMATION);
      } else {
        QVERIFY2(boxes.empty(), where.constData());
        QCOMPARE(EditorSelection(), QStringLiteral("apple"));
        QCOMPARE(Editor()->GetCaretIndex(), step.caret);
      }
      QCOMPARE(SelectedUri(), Uri(step.note));
      QCOMPARE(EditorUri(), Uri(step.note));
      QCOMPARE(frame_->ActivePane(), step.pane);
    }
    QVERIFY(!script.Handled().contains(QStringLiteral("Dialog105")));
  }

  // A Find given in the editor searches the open note only.
  void editorSearch() {
    SmallTree();
    MakeFrame();
    frame_->OpenNote(u"nerlo://default/date.txt", kOpenNoteForce);
    QCOMPARE(frame_->ActivePane(), kPaneEditor);
    ModalScript script;
    script.Expect(QStringLiteral("Dialog121"), [](QDialog* d) {
      QVERIFY(!Control<QAbstractButton>(d, 1028)->isEnabled());
      QVERIFY(!Control<QAbstractButton>(d, 1034)->isEnabled());
      AnswerFind(d, {QStringLiteral("a")});
    });
    Command(kCmdFind, script);
    QVERIFY(!frame_->StartedInList());
    QCOMPARE(Editor()->GetCaretIndex(), 0);
    Command(kCmdFindNext, script);
    QCOMPARE(Editor()->GetCaretIndex(), 3);
    Command(kCmdFindNext, script);
    QCOMPARE(Editor()->GetCaretIndex(), 9);
    // A tap in the editor starts the next search at the top again.
    QTest::mouseClick(Editor()->ActiveWindow()->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(Manager()->EditorSearchRestart());
    Command(kCmdFindNext, script);
    QCOMPARE(Editor()->GetCaretIndex(), 0);
    QVERIFY(!Manager()->EditorSearchRestart());
    // Backward from the first match: not found, said by the editor, and no
    // walk over the tree follows.
    Command(kCmdFindPrev, script);
    ExpectOneBox(boxes_.Take(), Q(Msg(51)), MB_ICONINFORMATION);
    QCOMPARE(frame_->ActivePane(), kPaneEditor);
    QCOMPARE(EditorUri(), Uri("date.txt"));
  }

  // Find next before any Find is a Find.
  void findNextWithoutEngineAsks() {
    SmallTree();
    MakeFrame();
    QVERIFY(!Manager()->GetSearchEngine());
    ModalScript script;
    script.Expect(QStringLiteral("Dialog121"),
                  [](QDialog* d) { AnswerFind(d, {QStringLiteral("treasure|fruit")}); });
    Command(kCmdFindNext, script);
    QVERIFY(Manager()->GetSearchEngine());
    QCOMPARE(EditorUri(), Uri("carrot.txt"));
  }

  void fileNameOnly_data() {
    QTest::addColumn<bool>("fileName");
    QTest::newRow("text") << false;
    QTest::newRow("file name") << true;
  }
  // "zed" is in no note's text, only in the name of A\zed.txt.
  void fileNameOnly() {
    QFETCH(bool, fileName);
    SmallTree();
    MakeFrame();
    ModalScript script;
    FindAnswer answer{QStringLiteral("zed")};
    answer.fileName = fileName;
    FindFromTree(answer, script);
    // Either way the text holds no match: "String not found" once, from the
    // walk or from the editor after opening the note.
    ExpectOneBox(boxes_.Take(), Q(Msg(51)), MB_ICONINFORMATION);
    QCOMPARE(SelectedUri(), fileName ? Uri("A/zed.txt") : Uri(""));
    QCOMPARE(EditorUri(), fileName ? Uri("A/zed.txt") : QString());
  }

  void encryptedNotes_data() {
    QTest::addColumn<bool>("include");
    QTest::newRow("passed over") << false;
    QTest::newRow("included") << true;
  }
  void encryptedNotes() {
    QFETCH(bool, include);
    SmallTree();
    MakeFrame();
    ModalScript script;
    FindAnswer answer{QStringLiteral("treasure")};
    answer.includeEncrypted = include;
    bool workerWaiting = false;
    QString namedNote;
    if (include) {
      // Dialog 122 is up before the worker starts, but the script may see
      // it first or only once the password dialog is on top of it: the
      // step below checks it is there instead of expecting an order.
      script.Expect(QStringLiteral("Dialog105"), [&](QDialog* d) {
        // Asked for on the GUI thread while the search is still up and its
        // time-out deferred.
        workerWaiting = FindTopLevel(QStringLiteral("Dialog122")) != nullptr &&
                        QThread::currentThread() == qApp->thread() &&
                        Passwords()->IsTimeoutDeferred();
        // The dialog names the note the search asks for.
        auto* notice = d->findChild<QLabel*>(QStringLiteral("c1010"));
        namedNote = notice && !notice->isHidden() ? notice->text() : QString();
        AnswerPassword(d, QString::fromLatin1(kPassword));
      });
    }
    FindFromTree(answer, script);
    QVERIFY(!Passwords()->IsTimeoutDeferred());
    if (!include) {
      ExpectOneBox(boxes_.Take(), Q(Msg(51)), MB_ICONINFORMATION);
      QVERIFY(!Passwords()->HasPassword());
      QCOMPARE(SelectedUri(), Uri(""));
      return;
    }
    QVERIFY(workerWaiting);
    QCOMPARE(namedNote, Q(FormatW(Msg(kMsgPasswordFor), {std::u16string(u"C/secret.chi")})));
    QVERIFY(boxes_.Take().empty());
    QCOMPARE(SelectedUri(), Uri("C/secret.chi"));
    QCOMPARE(EditorUri(), Uri("C/secret.chi"));
    QCOMPARE(EditorSelection(), QStringLiteral("treasure"));
    QVERIFY(Passwords()->HasPassword());
    // The one-minute timer of the held password runs, started on the GUI thread.
    QVERIFY(frame_->PasswordTimerActive());
  }

  void wrongPasswordAskedAgain_data() {
    QTest::addColumn<QStringList>("answers");  // typed in turn; empty: Cancel
    QTest::addColumn<bool>("found");
    QTest::newRow("Cancel") << QStringList{QString()} << false;
    QTest::newRow("wrong, then right") << QStringList{"nope", kPassword} << true;
    QTest::newRow("wrong, wrong, then right") << QStringList{"nope", "nope!", kPassword} << true;
    QTest::newRow("wrong, wrong, Cancel") << QStringList{"nope", "nope!", QString()} << false;
  }
  // A wrong password during a search across the tree is asked for again at
  // the same note, the dialog saying it was wrong and naming the note; the
  // right one finds the match inside that note, Cancel ends the search there
  // as a Cancel at the first request does.
  void wrongPasswordAskedAgain() {
    QFETCH(QStringList, answers);
    QFETCH(bool, found);
    SmallTree();
    MakeFrame();
    ModalScript script;
    FindAnswer answer{QStringLiteral("treasure")};
    answer.includeEncrypted = true;
    QStringList notices;
    for (const QString& typed : answers) {
      script.Expect(QStringLiteral("Dialog105"), [&notices, typed](QDialog* d) {
        auto* notice = d->findChild<QLabel*>(QStringLiteral("c1010"));
        notices << (notice && !notice->isHidden() ? notice->text() : QString());
        AnswerPassword(d, typed);
      });
    }
    // After a Cancel the note reached is opened, as after any search that
    // stops at a note, and that asks once more; cancelled too.
    QString openingNotice;
    if (!found) {
      script.Expect(QStringLiteral("Dialog105"), [&openingNotice](QDialog* d) {
        auto* notice = d->findChild<QLabel*>(QStringLiteral("c1010"));
        openingNotice = notice && !notice->isHidden() ? notice->text() : QString();
        AnswerPassword(d, QString());
      });
    }
    FindFromTree(answer, script);
    QVERIFY(openingNotice.isEmpty());
    const QString named = Q(FormatW(Msg(kMsgPasswordFor), {std::u16string(u"C/secret.chi")}));
    const QString wrong = Q(Msg(kMsgWrongPasswordAgain)) + QLatin1Char('\n') + named;
    QCOMPARE(notices.size(), answers.size());
    QCOMPARE(notices.first(), named);
    for (qsizetype i = 1; i < notices.size(); ++i) QCOMPARE(notices[i], wrong);
    QCOMPARE(SelectedUri(), Uri("C/secret.chi"));
    QVERIFY(!Passwords()->IsTimeoutDeferred());
    if (found) {
      QVERIFY(boxes_.Take().empty());
      QCOMPARE(EditorUri(), Uri("C/secret.chi"));
      QCOMPARE(EditorSelection(), QStringLiteral("treasure"));
      QVERIFY(Passwords()->HasPassword());
      QVERIFY(frame_->PasswordTimerActive());
      return;
    }
    // The search ended at the note as it ends when the first request is
    // cancelled, and holds no password.
    ExpectOneBox(boxes_.Take(), Q(FormatW(Msg(kMsgSearchFailed), {ERROR_CANCELLED})), MB_ICONERROR);
    QVERIFY(!Passwords()->HasPassword());
  }

  // A time-out that falls due during a tree search waits for its end. The
  // check runs while dialog 122 is up again after the password dialog, with
  // the walk held at its last note.
  void timeoutDeferredUntilSearchEnds() {
    BigTree();
    MakeFrame();
    gate_.HoldAt(u"zzz.txt");
    ModalScript script;
    FindAnswer answer{QStringLiteral("no such text")};
    answer.includeEncrypted = true;
    bool keptDuringSearch = false;
    script.Expect(QStringLiteral("Dialog105"),
                  [](QDialog* d) { AnswerPassword(d, QString::fromLatin1(kPassword)); });
    script.Expect(QStringLiteral("Dialog122"), [&](QDialog*) {
      // The walk cannot end before the gate opens.
      QTRY_VERIFY(gate_.Reached());
      QVERIFY(Passwords()->HasPassword());
      QVERIFY(Passwords()->IsTimeoutDeferred());
      // Ten idle minutes later, with PassTimeOut 5, while the walk goes on.
      clockNow += 10ULL * 60 * 10000000;
      Passwords()->CheckTimeout();
      keptDuringSearch = Passwords()->HasPassword();
      gate_.Open();
    });
    FindFromTree(answer, script);
    ExpectOneBox(boxes_.Take(), Q(Msg(51)), MB_ICONINFORMATION);
    QVERIFY(keptDuringSearch);
    // The overdue time-out acts at the first check afterwards.
    QVERIFY(!Passwords()->IsTimeoutDeferred());
    QVERIFY(Passwords()->HasPassword());
    Passwords()->CheckTimeout();
    QVERIFY(!Passwords()->HasPassword());
  }

  void rejectedPatternKeepsEngine() {
    SmallTree();
    MakeFrame();
    ModalScript script;
    FindFromTree({QStringLiteral("apple")}, script);
    SearchEngine* engine = Manager()->GetSearchEngine();
    QVERIFY(engine);
    boxes_.Take();
    frame_->SwitchPane(kPaneTree);
    FindFromTree({QStringLiteral("(apple")}, script);
    const auto boxes = boxes_.Take();
    QCOMPARE(static_cast<int>(boxes.size()), 1);
    QVERIFY(!boxes[0].text.isEmpty());
    QCOMPARE(boxes[0].caption, QStringLiteral("Nerlo"));
    QCOMPARE(boxes[0].type & 0xF0u, MB_ICONWARNING);
    QCOMPARE(Manager()->GetSearchEngine(), engine);
    QCOMPARE(QString::fromStdString(engine->Pattern()), QStringLiteral("apple"));
    // It still searches: from the tree, the next note after A\apple.txt.
    Command(kCmdFindNext, script);
    QCOMPARE(SelectedUri(), Uri("B/banana.txt"));
  }

  // A pattern the search gives up on: the tree search stops at that note
  // with the note shown and "Pattern too complex", not "String not
  // found"; the editor's own search says the same.
  void patternTooComplex_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QByteArray>("note");
    for (const RunawayPattern& c : RunawayPatterns()) {
      QTest::newRow(c.name) << Q(c.pattern) << QByteArray::fromStdString(c.note);
    }
  }
  void patternTooComplex() {
    QFETCH(QString, pattern);
    QFETCH(QByteArray, note);
    SmallTree();
    WriteNote("A/aaa.txt", note.toStdString());
    MakeFrame();
    ModalScript script;
    FindFromTree({pattern}, script);
    ExpectOneBox(boxes_.Take(), Q(Msg(288)), MB_ICONERROR);
    QCOMPARE(SelectedUri(), Uri("A/aaa.txt"));

    frame_->OpenNote(u"nerlo://default/A/aaa.txt", kOpenNoteForce);
    QCOMPARE(frame_->ActivePane(), kPaneEditor);
    script.Expect(QStringLiteral("Dialog121"), [pattern](QDialog* d) { AnswerFind(d, {pattern}); });
    Command(kCmdFind, script);
    ExpectOneBox(boxes_.Take(), Q(Msg(288)), MB_ICONWARNING);
  }

  // The note found at the end of a long folder is scrolled into sight.
  void foundNoteInSight_data() {
    QTest::addColumn<int>("twoPanes");
    QTest::newRow("one pane") << 0;
    QTest::newRow("two panes") << 1;
  }
  void foundNoteInSight() {
    QFETCH(int, twoPanes);
    RegistryKey key;
    QVERIFY(key.Create(kPropertyKey));
    QVERIFY(key.SetDword(u"UseTwoPane", static_cast<DWORD>(twoPanes)));
    QVERIFY(key.Flush());
    for (int n = 0; n < 80; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "n%02d.txt", n);
      WriteNote(name, "filler");
    }
    WriteNote("zz.txt", "the needle");
    MakeFrame();
    ModalScript script;
    FindFromTree({QStringLiteral("needle")}, script);
    QCOMPARE(SelectedUri(), Uri("zz.txt"));
    frame_->SwitchPane(kPaneTree);
    QTreeWidgetItem* found = Tree()->currentItem();
    QVERIFY(found);
    const QRect shown = Tree()->visualItemRect(found);
    QVERIFY(!shown.isEmpty());
    QVERIFY(Tree()->viewport()->rect().contains(shown));
  }

  // The selected note was deleted behind the tree's back.
  void startNodeGone() {
    SmallTree();
    MakeFrame();
    QVERIFY(Tree()->ShowItemByPath(u"B\\banana.txt", true, false));
    frame_->SwitchPane(kPaneTree);
    fs::remove(fs::path(root_) / "B/banana.txt");
    ModalScript script;
    FindFromTree({QStringLiteral("apple")}, script);
    ExpectOneBox(boxes_.Take(), Q(FormatW(Msg(80), {ERROR_FILE_NOT_FOUND})), MB_ICONERROR);
    QCOMPARE(SelectedUri(), Uri("B/"));
  }

  // The password dialog cancelled: that note cannot be read, the search
  // fails there and the note is selected (and, asked again, not opened).
  void unreadableNote() {
    SmallTree();
    MakeFrame();
    ModalScript script;
    FindAnswer answer{QStringLiteral("treasure")};
    answer.includeEncrypted = true;
    script.Expect(QStringLiteral("Dialog105"), [](QDialog* d) { AnswerPassword(d, {}); });
    script.Expect(QStringLiteral("Dialog105"), [](QDialog* d) { AnswerPassword(d, {}); });
    FindFromTree(answer, script);
    ExpectOneBox(boxes_.Take(), Q(FormatW(Msg(80), {ERROR_CANCELLED})), MB_ICONERROR);
    QCOMPARE(SelectedUri(), Uri("C/secret.chi"));
    QVERIFY(!Passwords()->HasPassword());
  }

  // A note listed by the walk disappears before the worker reads it.
  void noteVanishesMidWalk() {
    SmallTree();
    MakeFrame();
    ModalScript script;
    FindAnswer answer{QStringLiteral("no such text")};
    answer.includeEncrypted = true;
    script.Expect(QStringLiteral("Dialog105"), [this](QDialog* d) {
      fs::remove(fs::path(root_) / "carrot.txt");
      AnswerPassword(d, QString::fromLatin1(kPassword));
    });
    FindFromTree(answer, script);
    ExpectOneBox(boxes_.Take(), Q(FormatW(Msg(80), {ERROR_FILE_NOT_FOUND})), MB_ICONERROR);
    QCOMPARE(SelectedUri(), Uri("carrot.txt"));
    // The program goes on: searching on from the vanished note fails at
    // once (it is no longer there) and selects the root; from there the
    // walk runs to its end.
    frame_->SwitchPane(kPaneTree);
    Command(kCmdFindNext, script);
    ExpectOneBox(boxes_.Take(), Q(FormatW(Msg(80), {ERROR_FILE_NOT_FOUND})), MB_ICONERROR);
    QCOMPARE(SelectedUri(), Uri(""));
    frame_->SwitchPane(kPaneTree);
    Command(kCmdFindNext, script);
    ExpectOneBox(boxes_.Take(), Q(Msg(51)), MB_ICONINFORMATION);
  }

  // Cancel while the worker waits for the password of an early note in a
  // large tree: "Wait a moment..." until the worker has finished that note,
  // then "Search has been canceled." with it selected; the match at the end
  // of the tree is never reached.
  void cancelWhileWorkerWaits() {
    BigTree();
    MakeFrame();
    ModalScript script;
    FindAnswer answer{QStringLiteral("needle")};
    answer.includeEncrypted = true;
    QString textAfterCancel;
    bool cancelDisabled = false;
    bool stillUp = false;
    script.Expect(QStringLiteral("Dialog105"), [&](QDialog* d) {
      QWidget* progress = FindTopLevel(QStringLiteral("Dialog122"));
      QVERIFY(progress);
      QTest::mouseClick(Control<QPushButton>(progress, 2), Qt::LeftButton);
      textAfterCancel = Control<QLabel>(progress, 1036)->text();
      cancelDisabled = !Control<QPushButton>(progress, 2)->isEnabled();
      stillUp = progress->isVisible();
      AnswerPassword(d, QString::fromLatin1(kPassword));
    });
    FindFromTree(answer, script);
    QCOMPARE(textAfterCancel, Q(Msg(79)));
    QVERIFY(cancelDisabled);
    QVERIFY(stillUp);
    ExpectOneBox(boxes_.Take(), Q(Msg(81)), MB_ICONINFORMATION);
    QCOMPARE(SelectedUri(), Uri("aaa/trigger.chi"));
    QVERIFY(EditorUri() != Uri("zzz.txt"));
  }

  // Cancel pressed while the progress dialog is up and the walk is held
  // at its first note.
  void cancelMidWalk() {
    BigTree();
    MakeFrame();
    gate_.HoldAt(u".txt");
    ModalScript script;
    QString textAfterCancel;
    script.Expect(QStringLiteral("Dialog121"),
                  [](QDialog* d) { AnswerFind(d, {QStringLiteral("needle")}); });
    script.Expect(QStringLiteral("Dialog122"), [&](QDialog* d) {
      QTRY_VERIFY(gate_.Reached());
      QTest::mouseClick(Control<QPushButton>(d, 2), Qt::LeftButton);
      textAfterCancel = Control<QLabel>(d, 1036)->text();
      gate_.Open();
    });
    Command(kCmdFind, script);
    QCOMPARE(textAfterCancel, Q(Msg(79)));
    ExpectOneBox(boxes_.Take(), Q(Msg(81)), MB_ICONINFORMATION);
    // Stopped somewhere before the match, with the note reached selected.
    const QString selected = SelectedUri();
    QVERIFY2(selected != Uri("zzz.txt"), qPrintable(selected));
    QVERIFY(EditorUri() != Uri("zzz.txt"));
  }
};

QTEST_MAIN(TestFindCommands)
#include "tst_findcommands.moc"
