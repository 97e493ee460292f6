// The live filter: a field above the tree that narrows it, as the user
// types, to a virtual folder of the notes whose text holds every typed word
// (the headline is the text's first line). Each key cancels the run before
// it; the next run starts once typing pauses for a moment, on a worker
// thread, so the window never waits for a walk of the tree. Enter opens the
// first match, Down goes to the matches, Escape clears the field and shows
// the tree as it was. Encrypted notes take part only while the password is
// held, and the filter never asks for one.
#pragma once

#include <QLineEdit>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class LiveFilterRun;
class MemoSelectView;
class PasswordManager;
class QStringListModel;
struct LiveFilterEntry;

class LiveFilter : public QLineEdit {
 public:
  // The registry value of the texts Enter opened a match for.
  static constexpr std::u16string_view kHistoryValue = u"FilterHistory";
  static constexpr int kHistoryLimit = 10;
  static constexpr int kDefaultPauseMs = 150;

  LiveFilter(MemoSelectView* tree, PasswordManager* passwordManager, QWidget* parent);
  ~LiveFilter() override;

  // Shows the field with its text selected and puts the keyboard in it.
  void Open();
  // Clears the field, hides it and shows the tree as it was; the tree gets
  // the keyboard when `focusTree`.
  void Close(bool focusTree = true);
  // The field is shown (the frame lays it out above the tree).
  [[nodiscard]] bool IsOpen() const { return open_; }
  // The text whose matches the tree shows; empty while it shows the tree.
  const std::u16string& ShownText() const { return shownText_; }
  // A run is under way or due.
  [[nodiscard]] bool IsBusy() const;
  // The password was forgotten: matches found with it are looked for again.
  void OnPasswordForgotten();

  // Called when the field is shown or hidden.
  void SetOpenChanged(std::function<void()> changed) { openChanged_ = std::move(changed); }
  // The pause after a key before a run starts.
  void SetPauseMs(int ms) { pause_.setInterval(ms); }
  // For tests: called on the worker thread before a run for `text` starts,
  // with the run's cancel flag; and on the GUI thread whenever matches are
  // shown, with their text.
  using RunHook = std::function<void(std::u16string_view text, const std::atomic<bool>& cancel)>;
  static void SetRunHookForTesting(RunHook hook);
  using ShownHook = std::function<void(std::u16string_view text)>;
  static void SetShownHookForTesting(ShownHook hook);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Enter in the completer's popup with no entry chosen is Enter in the
  // field (the popup would only close).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Worker;

  void OnTextEdited();
  void StartRun();
  // Cancels the run under way (if any) and waits for its thread.
  void StopRun();
  void OnRunDone(unsigned generation, bool ok,
                 std::shared_ptr<std::vector<LiveFilterEntry>> entries);
  void OpenFirstMatch();
  void OnEnter();
  void LoadHistoryList();
  void SaveHistoryEntry();

  MemoSelectView* tree_;
  PasswordManager* passwordManager_;
  QTimer pause_;
  QStringListModel* historyModel_ = nullptr;
  std::unique_ptr<Worker> worker_;
  unsigned generation_ = 0;  // counts the edits; a run's answer counts only for its own
  bool open_ = false;
  bool openWhenShown_ = false;  // Enter came before the matches
  bool shownWithPassword_ = false;
  std::u16string shownText_;
  std::function<void()> openChanged_;
};
