#include "views/LiveFilter.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QStringListModel>
#include <mutex>

#include "crypt/PasswordManager.h"
#include "foundation/Strings.h"
#include "settings/MessageIds.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "ui/QtStrings.h"
#include "vfolder/LiveFilterRun.h"
#include "views/MemoSelectView.h"
#include "views/TreeViewLiveFilterFolder.h"

namespace {

std::mutex g_hookMutex;
LiveFilter::RunHook g_runHook;
LiveFilter::ShownHook g_shownHook;

}  // namespace

struct LiveFilter::Worker {
  LiveFilterRun run;
  std::thread thread;
};

void LiveFilter::SetRunHookForTesting(RunHook hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_runHook = std::move(hook);
}

void LiveFilter::SetShownHookForTesting(ShownHook hook) { g_shownHook = std::move(hook); }

LiveFilter::LiveFilter(MemoSelectView* tree, PasswordManager* passwordManager, QWidget* parent)
    : QLineEdit(parent), tree_(tree), passwordManager_(passwordManager) {
  setObjectName(QStringLiteral("LiveFilter"));
  setPlaceholderText(ToQ(Msg(kMsgFilterPrompt)));
  setAccessibleName(ToQ(Msg(kMsgFilterName)));
  setAccessibleDescription(ToQ(Msg(kMsgFilterPrompt)));
  setClearButtonEnabled(true);
  // Earlier texts are offered in a popup, as in every history box; a typed
  // text is never completed inline.
  historyModel_ = new QStringListModel(this);
  auto* completer = new QCompleter(historyModel_, this);
  completer->setCaseSensitivity(Qt::CaseSensitive);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  setCompleter(completer);
  // The completer watches the field and its popup: Enter reaches this
  // filter first (installed after it).
  completer->popup()->installEventFilter(this);
  installEventFilter(this);
  pause_.setSingleShot(true);
  pause_.setInterval(kDefaultPauseMs);
  connect(&pause_, &QTimer::timeout, this, [this] { StartRun(); });
  // Every change of the text counts, typed, pasted, cleared or completed.
  connect(this, &QLineEdit::textChanged, this, [this] { OnTextEdited(); });
  hide();
}

LiveFilter::~LiveFilter() {
  pause_.stop();
  StopRun();
}

bool LiveFilter::IsBusy() const { return pause_.isActive() || worker_ != nullptr; }

void LiveFilter::LoadHistoryList() {
  HistoryList list;
  LoadHistory(&list, kHistoryValue);
  QStringList entries;
  for (const std::u16string& entry : list.entries) entries.push_back(ToQ(entry));
  historyModel_->setStringList(entries);
}

void LiveFilter::SaveHistoryEntry() {
  const std::u16string text = FromQ(this->text());
  if (LiveFilterRun::Words(text).empty()) return;
  HistoryList list;
  for (const QString& entry : historyModel_->stringList()) list.entries.push_back(FromQ(entry));
  // Not being able to keep the text loses nothing of the notes.
  if (SaveHistory(list, kHistoryValue, text, kHistoryLimit)) LoadHistoryList();
}

void LiveFilter::Open() {
  if (!open_) {
    open_ = true;
    LoadHistoryList();
    show();
    if (openChanged_) openChanged_();
  }
  setFocus(Qt::ShortcutFocusReason);
  selectAll();
}

void LiveFilter::Close(bool focusTree) {
  pause_.stop();
  StopRun();
  ++generation_;
  openWhenShown_ = false;
  {
    const QSignalBlocker block(this);
    clear();
  }
  shownText_.clear();
  if (tree_) tree_->EndFilterView();
  const bool wasOpen = open_;
  open_ = false;
  hide();
  if (wasOpen && openChanged_) openChanged_();
  if (focusTree && tree_) tree_->setFocus();
}

void LiveFilter::OnTextEdited() {
  // A popup that offers only the text already typed hides the matches'
  // folder for nothing: it goes once the completer has had its turn.
  QTimer::singleShot(0, this, [this] {
    QCompleter* c = completer();
    if (c && c->popup()->isVisible() && c->completionCount() == 1 &&
        c->currentCompletion() == text())
      c->popup()->hide();
  });
  ++generation_;
  // The run for the text before is of no use any more: it stops now, and
  // its answer, should it come all the same, is for another text.
  if (worker_) worker_->run.Cancel();
  if (LiveFilterRun::Words(FromQ(text())).empty()) {
    pause_.stop();
    StopRun();
    shownText_.clear();
    if (tree_) tree_->EndFilterView();
    return;
  }
  pause_.start();
}

void LiveFilter::StopRun() {
  if (!worker_) return;
  worker_->run.Cancel();
  if (worker_->thread.joinable()) worker_->thread.join();
  worker_.reset();
}

void LiveFilter::StartRun() {
  pause_.stop();
  StopRun();
  const std::u16string text = FromQ(this->text());
  const bool withPassword = passwordManager_ && passwordManager_->HasPassword();
  auto worker = std::make_unique<Worker>();
  if (!worker->run.Init(text, withPassword, passwordManager_)) {
    // A word the code page cannot hold finds nothing; the folder says why.
    if (GetLastError() == ERROR_NO_DATA) return;
    shownText_ = text;
    shownWithPassword_ = false;
    if (tree_) tree_->ShowFilterView(Msg(kMsgPatternNotInCodePage), {});
    return;
  }
  const unsigned generation = generation_;
  Worker* w = worker.get();
  worker_ = std::move(worker);
  w->thread = std::thread([this, w, generation, text] {
    RunHook hook;
    {
      std::lock_guard<std::mutex> lock(g_hookMutex);
      hook = g_runHook;
    }
    if (hook) hook(text, w->run.CancelFlag());
    const bool ok = w->run.Run();
    auto entries = std::make_shared<std::vector<LiveFilterEntry>>();
    if (ok) {
      for (VFNoteItemPtr& item : w->run.TakeItems()) {
        if (!item || !item->note) continue;
        LiveFilterEntry entry;
        if (!item->note->GetURI(entry.uri)) continue;
        entry.title = std::move(item->title);
        entry.image = item->note->GetMemoIcon();
        entries->push_back(std::move(entry));
      }
    }
    // The answer goes to the GUI thread; it is dropped there when the text
    // changed meanwhile, and with the field when that is gone first.
    QMetaObject::invokeMethod(
        this, [this, generation, ok, entries] { OnRunDone(generation, ok, entries); },
        Qt::QueuedConnection);
  });
}

void LiveFilter::OnRunDone(unsigned generation, bool ok,
                           std::shared_ptr<std::vector<LiveFilterEntry>> entries) {
  if (generation != generation_ || !worker_) return;
  const bool withPassword = worker_->run.IncludesEncrypted();
  StopRun();
  if (!ok) return;
  if (withPassword && !(passwordManager_ && passwordManager_->HasPassword())) {
    // The password went while the run read with it: what it found in
    // encrypted notes is not shown.
    StartRun();
    return;
  }
  shownText_ = FromQ(text());
  shownWithPassword_ = withPassword;
  const auto count = static_cast<long long>(entries->size());
  if (tree_) {
    tree_->ShowFilterView(FormatW(Msg(kMsgFilterFolder), {shownText_, count}),
                          std::move(*entries));
  }
  if (g_shownHook) g_shownHook(shownText_);
  if (openWhenShown_) {
    openWhenShown_ = false;
    OpenFirstMatch();
  }
}

void LiveFilter::OnPasswordForgotten() {
  if (!open_ || !shownWithPassword_ || IsBusy()) return;
  ++generation_;
  StartRun();
}

void LiveFilter::OpenFirstMatch() {
  SaveHistoryEntry();
  if (tree_) (void)tree_->OpenFilterMatch(0);
}

void LiveFilter::OnEnter() {
  if (LiveFilterRun::Words(FromQ(text())).empty()) return;
  if (IsBusy()) {
    // The matches for this text are not there yet: the first of them
    // opens when they are.
    openWhenShown_ = true;
    if (pause_.isActive()) StartRun();
    return;
  }
  OpenFirstMatch();
}

bool LiveFilter::eventFilter(QObject* watched, QEvent* event) {
  QAbstractItemView* popup = completer() ? completer()->popup() : nullptr;
  if ((watched == popup || watched == this) && popup && popup->isVisible() &&
      event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !popup->currentIndex().isValid()) {
      popup->hide();
      OnEnter();
      return true;
    }
  }
  return QLineEdit::eventFilter(watched, event);
}

void LiveFilter::keyPressEvent(QKeyEvent* event) {
  // The completer's popup has the keys while it is shown.
  const int key = event->key();
  if (key == Qt::Key_Escape) {
    Close(true);
    event->accept();
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    event->accept();
    OnEnter();
    return;
  }
  if (key == Qt::Key_Down && tree_ && tree_->GetFilterNode() &&
      tree_->GetFilterNode()->childCount() > 0) {
    event->accept();
    tree_->setCurrentItem(tree_->GetFilterNode()->child(0));
    tree_->setFocus();
    return;
  }
  QLineEdit::keyPressEvent(event);
}
