/*
 * Keeps a drop-down menu in step with a BookmarkList, the two being tied by the command id held in
 * each action's data. Items are found through the ids of the list's present entries, so they must
 * be removed before the list is loaded or edited, and appended again afterwards. OpenBookmark goes
 * the other way, from a command id to the entry and its location in the tree.
 */
#include "settings/dialogs/BookmarkMenu.h"

#include <QAction>
#include <QMenu>

#include "settings/BookmarkList.h"
#include "settings/Property.h"
#include "settings/dialogs/BookmarkDialog.h"
#include "store/NoteURI.h"
#include "store/Repository.h"
#include "ui/MenuBar.h"
#include "ui/QtStrings.h"
#include "views/MemoSelectView.h"

namespace {

constexpr std::u16string_view kBookmarkValue = u"BookMark";

}  // namespace

bool StoreBookmarkTitle(std::u16string_view location, std::u16string& title) {
  NoteURI uri;
  if (!uri.Init(location)) return false;
  return Repository::Instance().GetHeadline(uri, title);
}

void RemoveBookmarkItems(QMenu* menu, const BookmarkList& list) {
  if (!menu) return;
  for (int i = 0; i < list.Count(); ++i) {
    // An entry without an item in this menu is passed over.
    if (QAction* action = FindMenuCommand(menu, list.At(i).id)) {
      menu->removeAction(action);
      delete action;
    }
  }
}

void AppendBookmarkItems(QMenu* menu, const BookmarkList& list) {
  if (!menu) return;
  for (int i = 0; i < list.Count(); ++i) {
    QAction* action = menu->addAction(ToQ(list.At(i).title));
    action->setData(static_cast<int>(list.At(i).id));
  }
}

bool RebuildBookmarkMenu(QMenu* menu, BookmarkList& list,
                         const std::vector<std::u16string>& serialized) {
  // This must come before Load, while the list still knows the old ids. With items 41000 to 41002
  // and only two entries loaded, removing afterwards would miss 41002 and leave a dead item in the
  // menu.
  RemoveBookmarkItems(menu, list);
  const bool complete = list.Load(serialized);
  AppendBookmarkItems(menu, list);
  return complete;
}

void LoadBookmarks(QMenu* menu, BookmarkList& list) {
  std::vector<std::u16string> serialized;
  // When the value cannot be read, both the list and the menu stay as they are.
  if (LoadStringList(kBookmarkValue, &serialized))
    (void)RebuildBookmarkMenu(menu, list, serialized);
}

bool SaveBookmarks(const BookmarkList& list) {
  return SaveStringList(kBookmarkValue, list.Serialize());
}

bool AddBookmark(QMenu* menu, BookmarkList& list, const MemoSelectView* tree) {
  std::u16string location;
  if (!tree || !tree->GetURIString(location)) return false;
  const BookmarkEntry* entry = list.Add(location);
  if (!entry) return false;
  // Without a menu the bookmark is still added to the list, and the result is still true.
  if (menu) {
    QAction* action = menu->addAction(ToQ(entry->title));
    action->setData(static_cast<int>(entry->id));
  }
  return true;
}

void EditBookmarks(QWidget* owner, QMenu* menu, BookmarkList& list) {
  // Done before the dialog runs, because its OK clears the list and with it the ids needed to find
  // the items.
  RemoveBookmarkItems(menu, list);
  BookmarkDialog dialog(&list);
  (void)dialog.Run(owner);
  // Rebuilt after Cancel too: the ids start again at the base and the
  // titles are looked up afresh.
  const std::vector<std::u16string> serialized = list.Serialize();
  (void)list.Load(serialized);
  AppendBookmarkItems(menu, list);
}

bool OpenBookmark(const BookmarkList& list, int commandId, MemoSelectView* tree) {
  const BookmarkEntry* entry = list.Find(commandId);
  if (!entry || !tree) return false;
  NoteURI uri;
  if (!uri.Init(entry->location)) return false;
  (void)tree->ShowItemByURI(uri, true, true);
  return true;
}
