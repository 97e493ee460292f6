#include "search/dialogs/FindCommands.h"

#include <memory>
#include <string>

#include "crypt/PasswordManager.h"
#include "foundation/Strings.h"
#include "search/SearchEngine.h"
#include "search/SearchErrors.h"
#include "search/dialogs/FindDialog.h"
#include "search/dialogs/FindHost.h"
#include "search/dialogs/TreeSearch.h"
#include "settings/MessageTable.h"
#include "store/NoteURI.h"
#include "store/Repository.h"
#include "ui/CommandIds.h"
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

void FindNextOrPrevious(FindHost& host, bool forward) {
  MemoManager* manager = host.GetMemoManager();
  if (!manager) return;
  if (!manager->GetSearchEngine()) {
    Find(host);
    return;
  }
  if (host.ActivePane() == kPaneTree) {
    // A node the user has just selected is searched itself; otherwise the
    // note the last search stopped at is passed over.
    SearchTree(host, forward, !manager->TreeSearchRestart());
    manager->SetTreeSearchRestart(false);
    return;
  }
  // After typing or tapping the note is searched again from the top,
  // otherwise from just after the current match.
  const bool startedInList = host.StartedInList();
  const bool found =
      SearchEditor(*manager, manager->EditorSearchRestart(), forward, !startedInList);
  manager->SetEditorSearchRestart(false);
  if (startedInList && !found) {
    // A search begun in the tree goes on there with the next note.
    host.SwitchPane(kPaneTree);
    SearchTree(host, forward, !manager->TreeSearchRestart());
    manager->SetTreeSearchRestart(false);
  }
}

}  // namespace

void Find(FindHost& host) {
  MemoManager* manager = host.GetMemoManager();
  if (!manager) return;
  const bool listMode = host.ActivePane() == kPaneTree;
  FindDialog dialog(listMode);
  if (dialog.Run(host.DialogOwner()) != IDOK) return;
  const FindOptions& options = dialog.Options();

  auto engine = std::make_unique<SearchEngine>();
  (void)engine->Init(options.includeEncrypted, options.findToFileName, host.GetPasswordManager());
  std::string errorText;
  if (!engine->Prepare(options.text, options.caseSensitive, errorText)) {
    // The library's own words; the engine of the previous Find stays.
    std::u16string text = ConvertToWide(errorText);
    if (text.empty()) text = std::u16string(Msg(kMsgNotEnoughMemory));
    ModalMessageBox(host.DialogOwner(), text, kCaption, MB_ICONWARNING);
    return;
  }
  manager->SetSearchEngine(std::move(engine));
  if (MenuBar* bar = host.GetMenuBar()) bar->EnableFindButtons();
  host.SetStartedInList(listMode);

  if (listMode) {
    SearchTree(host, !options.up, false);
    manager->SetTreeSearchRestart(false);
  } else {
    SearchEditor(*manager, true, true, true);
    manager->SetEditorSearchRestart(false);
  }
}

void FindNext(FindHost& host) { FindNextOrPrevious(host, true); }

void FindPrevious(FindHost& host) { FindNextOrPrevious(host, false); }

int SearchTree(FindHost& host, bool forward, bool skipFirst) {
  MemoManager* manager = host.GetMemoManager();
  MemoSelectView* tree = host.GetSelectView();
  if (!manager || !tree || !manager->GetSearchEngine()) return -1;

  // Only the note tree lies on disk; a virtual folder's own nodes have no
  // path to walk from (the notes inside one carry their real locations).
  NoteURI start;
  if (!tree->GetURI(start) || start.GetRepositoryName() != kNoteRepository) return -1;
  Repository& repository = Repository::Instance();
  NoteURI top;
  TreeWalkRequest search;
  if (!repository.GetPhysicalPath(start, search.startPath) || !top.InitByNotePath(u"") ||
      !repository.GetPhysicalPath(top, search.rootFolder)) {
    return -1;
  }
  search.engine = manager->GetSearchEngine();
  search.forward = forward;
  search.skipFirst = skipFirst;

  const TreeWalkOutcome outcome = RunTreeSearch(host.DialogOwner(), search);
  // A password the worker asked for on its own thread: its one-minute
  // timer can only be started here, on the window's thread.
  if (host.GetPasswordManager()->HasPassword() && !host.PasswordTimerActive()) {
    host.StartPasswordTimer();
  }

  switch (outcome.result) {
    case WalkResult::kFound:
      tree->ShowItemByPath(outcome.reachedPath, true, true);
      SearchEditor(*manager, true, true, true);
      break;
    case WalkResult::kNotFound:
      // The selection stays where it was.
      ModalMessageBox(host.DialogOwner(), Msg(kMsgStringNotFound), kCaption, MB_ICONINFORMATION);
      break;
    case WalkResult::kError: {
      // A pattern the search gave up on is no failure to read the note: the
      // note is shown and the pattern named as the cause.
      const std::u16string text =
          outcome.error == kErrorPatternTooComplex
              ? std::u16string(Msg(kMsgPatternTooComplex))
              : FormatW(Msg(kMsgSearchFailed), {static_cast<unsigned long>(outcome.error)});
      tree->ShowItemByPath(outcome.reachedPath, true, true);
      ModalMessageBox(host.DialogOwner(), text, kCaption, MB_ICONERROR);
      break;
    }
    case WalkResult::kCancelled:
      tree->ShowItemByPath(outcome.reachedPath, true, true);
      ModalMessageBox(host.DialogOwner(), Msg(kMsgSearchCanceled), kCaption, MB_ICONINFORMATION);
      break;
  }
  return static_cast<int>(outcome.result);
}
