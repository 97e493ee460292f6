// The coordinator of the open note: loads a note into the editor, asks
// whether to save, saves through the repository, makes a new note from text
// that has no file yet, keeps each note's caret position in its view-state
// file, and holds the current search with its two restart flags.
//
// Other programs change notes too (a sync tool, another editor, nerlo-cli).
// The manager keeps the stamp (identity, time, size) of the file it loaded
// and compares it before every save: a file changed or removed meanwhile is
// never overwritten without a question. While the editor holds no changes of
// its own, a note changed on disk is shown again as it is now, when the
// window becomes active and when the watcher on the note's file and folder
// reports it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/NonCopyable.h"
#include "platform/Win32.h"

class MemoDetailsView;
class MemoSelectView;
class NoteURI;
class PasswordManager;
class QFileSystemWatcher;
class QTimer;
class QWidget;
class SearchEngine;
class TreeViewItem;
class ViewHost;

class MemoManager : NonCopyable {
 public:
  MemoManager();
  ~MemoManager();

  // All borrowed.
  void Init(ViewHost* host, MemoDetailsView* details, MemoSelectView* select,
            PasswordManager* passwordManager);

  // Shows the note in the editor. False when there is no note object or its
  // file cannot be found; a text that cannot be read shows message 32
  // "Can't open memo" read-only, without a location, instead (and the
  // result is false).
  [[nodiscard]] bool Load(const NoteURI& uri);
  // Saves a modified note. With `answer` the save question may be asked
  // (message 30) and *answer gets IDYES, IDNO or IDCANCEL (IDOK when nothing
  // was asked); `createAnew` saves into a new note of the same kind beside
  // the selected node (the password time-out) and leaves the note's file as
  // it was. False when saving failed (the last error tells why).
  //
  // When the note's file was changed on disk since it was loaded, the save
  // asks first (message 310): Reload (the note is shown as it is on disk, the
  // typed changes go; *answer IDNO; a note that cannot be read now changes
  // nothing, *answer IDCANCEL), Overwrite, Save as new memo (the text
  // becomes a new note of the same kind in the note's folder, the changed
  // file stays; the editor shows the new note) or Cancel (nothing is saved;
  // *answer IDCANCEL). When the file was removed it asks whether to save the
  // note again (message 314; No: *answer IDNO, nothing saved).
  [[nodiscard]] bool Save(int* answer, bool createAnew);
  // Shows the note again as it is on disk when its file changed and the
  // editor holds no changes (an encrypted note only with the password held,
  // never asking for one). Nothing is asked; a file that cannot be read now
  // (removed, half written) leaves the editor as it is.
  void CheckOutsideChange();
  // Another program renamed the note shown or a folder above it (`from`,
  // `to`: old and new location of that note or folder, a folder's ending
  // with "/"). When the file at the new place is the one loaded, the editor
  // goes on with it there.
  void FollowMove(std::u16string_view from, std::u16string_view to);
  void Clear();
  [[nodiscard]] bool IsCurrentNote(std::u16string_view uri) const;
  // Empties the editor when its note lies in the folder `folderUri` (the
  // folder was moved, renamed, deleted or converted, so the location is gone).
  void ClearIfInside(std::u16string_view folderUri);
  // Dialog 110 for the folder of `item` (nullptr: the selection). False only
  // when the folder could not be created; cancelling is no failure.
  [[nodiscard]] bool NewFolder(QWidget* owner, TreeViewItem* item);
  [[nodiscard]] bool GetCurrentFolderPath(std::u16string& path) const;

  void SetSearchEngine(std::unique_ptr<SearchEngine> engine);
  SearchEngine* GetSearchEngine() const { return searchEngine_.get(); }
  [[nodiscard]] bool TreeSearchRestart() const { return treeRestart_; }
  void SetTreeSearchRestart(bool flag) { treeRestart_ = flag; }
  [[nodiscard]] bool EditorSearchRestart() const { return editorRestart_; }
  void SetEditorSearchRestart(bool flag) { editorRestart_ = flag; }

  void SelectAll();
  [[nodiscard]] bool Search(bool fromTop, bool forward, bool showMessage);

  MemoDetailsView* GetDetailsView() const { return detailsView_; }
  MemoSelectView* GetSelectView() const { return selectView_; }
  ViewHost* Host() const { return host_; }
  PasswordManager* GetPasswordManager() const { return passwordManager_; }

 private:
  // Writes the caret to the view-state file when "KeepCaret" is on and it
  // moved since loading.
  void StoreCaret();
  // Makes a new note from `text` in the folder of the tree's selection, of
  // the same kind as `model` when given, and gives the editor its location.
  // `folderPath` (relative to the root, "\"-separated, with a trailing
  // "\" unless empty) overrides the folder of the tree's selection.
  [[nodiscard]] bool CreateNewNote(std::u16string_view text, const NoteURI* model,
                                   const std::u16string* folderPath = nullptr);
  // Loads like Load. Without kAskPassword an encrypted note is read only
  // with the password held, once; without kShowFailure a text that cannot
  // be had leaves the editor as it was.
  static constexpr unsigned kAskPassword = 1;
  static constexpr unsigned kShowFailure = 2;
  [[nodiscard]] bool LoadNote(const NoteURI& uri, unsigned how);
  // Keeps the stamp of the file at the editor's location and watches that
  // file and its folder (nothing without a location).
  void RememberFile();
  void WatchShownFile();
  enum class DiskState { kSame, kChanged, kRemoved };
  DiskState CompareWithDisk() const;
  // The question of Save for a file changed or removed on disk. True: go on
  // and save (`asNew`: as a new note); false: stop, *answer says how.
  bool ConfirmOutsideChange(DiskState state, int* answer, bool& asNew);
  MemoDetailsView* detailsView_ = nullptr;
  MemoSelectView* selectView_ = nullptr;
  ViewHost* host_ = nullptr;
  PasswordManager* passwordManager_ = nullptr;
  std::unique_ptr<SearchEngine> searchEngine_;
  bool treeRestart_ = false;
  bool editorRestart_ = false;
  // The stamp of the file the editor's text came from or went to last; a
  // rename keeps it (same file), a note never saved has none.
  FILE_STAMP loadedStamp_;
  bool haveStamp_ = false;
  std::unique_ptr<QFileSystemWatcher> watcher_;
  // Gathers the watcher's reports of one outside save into one check.
  std::unique_ptr<QTimer> checkTimer_;
};
