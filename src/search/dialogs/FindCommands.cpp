#include "search/dialogs/FindCommands.h"

#include <memory>
#include <string>

#include "foundation/Strings.h"
#include "search/SearchEngine.h"
#include "search/dialogs/FindDialog.h"
#include "search/dialogs/SearchProgressDialog.h"
#include "settings/MessageTable.h"
#include "shell/MainFrame.h"
#include "store/NoteURI.h"
#include "store/Repository.h"
#include "ui/MenuBar.h"
#include "ui/ModalMessageBox.h"
#include "views/MemoManager.h"
#include "views/MemoSelectView.h"

namespace {

constexpr std::u16string_view kCaption = u"Nerlo";
constexpr std::u16string_view kNoteRepository = u"default";

// The editor's own search, with or without its not-found message.
bool SearchEditor(MemoManager& manager, bool fromTop, bool forward, bool showMessage) {
  return manager.Search(fromTop, forward, showMessage);
}

void FindNextOrPrevious(MainFrame& frame, bool forward) {
  MemoManager* manager = frame.GetMemoManager();
  if (!manager) return;
  if (!manager->GetSearchEngine()) {
    Find(frame);
    return;
  }
  if (frame.ActivePane() == kPaneTree) {
    // A node the user has just selected is searched itself; otherwise the
    // note the last search stopped at is passed over.
    SearchTree(frame, forward, !manager->TreeSearchRestart());
    manager->SetTreeSearchRestart(false);
    return;
  }
  // After typing or tapping the note is searched again from the top,
  // otherwise from just after the current match.
  const bool startedInList = frame.StartedInList();
  const bool found =
      SearchEditor(*manager, manager->EditorSearchRestart(), forward, !startedInList);
  manager->SetEditorSearchRestart(false);
  if (startedInList && !found) {
    // A search begun in the tree goes on there with the next note.
    frame.SwitchPane(kPaneTree);
    SearchTree(frame, forward, !manager->TreeSearchRestart());
    manager->SetTreeSearchRestart(false);
  }
}

}  // namespace

void Find(MainFrame& frame) {
  MemoManager* manager = frame.GetMemoManager();
  if (!manager) return;
  const bool listMode = frame.ActivePane() == kPaneTree;
  FindDialog dialog(listMode);
  if (dialog.Run(&frame) != IDOK) return;
  const FindOptions& options = dialog.Options();

  auto engine = std::make_unique<SearchEngine>();
  (void)engine->Init(options.includeEncrypted, options.findToFileName, frame.GetPasswordManager());
  std::string errorText;
  if (!engine->Prepare(options.text, options.caseSensitive, errorText)) {
    // The library's own words; the engine of the previous Find stays.
    std::u16string text = ConvertToWide(errorText);
    if (text.empty()) text = std::u16string(Msg(21));
    ModalMessageBox(&frame, text, kCaption, MB_ICONWARNING);
    return;
  }
  manager->SetSearchEngine(std::move(engine));
  if (MenuBar* bar = frame.GetMenuBar()) bar->EnableFindButtons();
  frame.SetStartedInList(listMode);

  if (listMode) {
    SearchTree(frame, !options.up, false);
    manager->SetTreeSearchRestart(false);
  } else {
    SearchEditor(*manager, true, true, true);
    manager->SetEditorSearchRestart(false);
  }
}

void FindNext(MainFrame& frame) { FindNextOrPrevious(frame, true); }

void FindPrevious(MainFrame& frame) { FindNextOrPrevious(frame, false); }

int SearchTree(MainFrame& frame, bool forward, bool skipFirst) {
  MemoManager* manager = frame.GetMemoManager();
  MemoSelectView* tree = frame.GetSelectView();
  if (!manager || !tree || !manager->GetSearchEngine()) return -1;

  // Only the note tree lies on disk; a virtual folder's own nodes have no
  // path to walk from (the notes inside one carry their real locations).
  NoteURI start;
  if (!tree->GetURI(start) || start.GetRepositoryName() != kNoteRepository) return -1;
  Repository& repository = Repository::Instance();
  NoteURI top;
  TreeSearch search;
  if (!repository.GetPhysicalPath(start, search.startPath) || !top.InitByNotePath(u"") ||
      !repository.GetPhysicalPath(top, search.rootFolder)) {
    return -1;
  }
  search.engine = manager->GetSearchEngine();
  search.forward = forward;
  search.skipFirst = skipFirst;

  RunTreeSearch(&frame, search);
  // A password the worker asked for on its own thread: its one-minute
  // timer can only be started here, on the frame's thread.
  if (frame.GetPasswordManager()->HasPassword() && !frame.PasswordTimerActive()) {
    frame.StartPasswordTimer();
  }

  const TreeWalkOutcome& outcome = search.outcome;
  switch (outcome.result) {
    case WalkResult::kFound:
      tree->ShowItemByPath(outcome.reachedPath, true, true);
      SearchEditor(*manager, true, true, true);
      break;
    case WalkResult::kNotFound:
      // The selection stays where it was.
      ModalMessageBox(&frame, Msg(51), kCaption, MB_ICONINFORMATION);
      break;
    case WalkResult::kError: {
      const std::u16string text = FormatW(Msg(80), {static_cast<unsigned long>(outcome.error)});
      tree->ShowItemByPath(outcome.reachedPath, true, true);
      ModalMessageBox(&frame, text, kCaption, MB_ICONERROR);
      break;
    }
    case WalkResult::kCancelled:
      tree->ShowItemByPath(outcome.reachedPath, true, true);
      ModalMessageBox(&frame, Msg(81), kCaption, MB_ICONINFORMATION);
      break;
  }
  return static_cast<int>(outcome.result);
}
