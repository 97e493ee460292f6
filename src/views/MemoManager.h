// The coordinator of the open note: loads a note into the editor, asks
// whether to save, saves through the repository, makes a new note from text
// that has no file yet, keeps each note's caret position in its view-state
// file, and holds the current search with its two restart flags.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class MemoDetailsView;
class MemoSelectView;
class NoteURI;
class PasswordManager;
class QWidget;
class SearchEngine;
class TreeViewItem;
class ViewHost;

class MemoManager {
 public:
  MemoManager();
  ~MemoManager();
  MemoManager(const MemoManager&) = delete;
  MemoManager& operator=(const MemoManager&) = delete;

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
  [[nodiscard]] bool Save(int* answer, bool createAnew);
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
  [[nodiscard]] bool CreateNewNote(std::u16string_view text, const NoteURI* model);

  MemoDetailsView* detailsView_ = nullptr;
  MemoSelectView* selectView_ = nullptr;
  ViewHost* host_ = nullptr;
  PasswordManager* passwordManager_ = nullptr;
  std::unique_ptr<SearchEngine> searchEngine_;
  bool treeRestart_ = false;
  bool editorRestart_ = false;
};
