// What the main frame does with its BookmarkList: the bookmark items at the
// end of the tree's bookmark drop-down menu (one QAction per entry, its data
// the command id, its text the title), the commands 40074 (add), 40075 (edit)
// and 41000 and up (open), and "BookMark" at start and exit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class BookmarkList;
class MemoSelectView;
class QMenu;
class QWidget;

// The program's title lookup for BookmarkList: parses the location and asks
// the note store for its headline (a ".chs" note is decrypted for it).
bool StoreBookmarkTitle(std::u16string_view location, std::u16string& title);

// Removes the items of the list's ids from the menu.
void RemoveBookmarkItems(QMenu* menu, const BookmarkList& list);
// Appends one item per entry, in order.
void AppendBookmarkItems(QMenu* menu, const BookmarkList& list);
// Removes the list's items, loads `serialized` (ids restart at 41000, titles
// looked up again; a location that gives no title is dropped with everything
// after it) and appends the items. False when something was dropped.
bool RebuildBookmarkMenu(QMenu* menu, BookmarkList& list,
                         const std::vector<std::u16string>& serialized);

// Start-up: reads "BookMark" and, when present, rebuilds the menu from it.
void LoadBookmarks(QMenu* menu, BookmarkList& list);
// Exit: writes the serialized list to "BookMark".
[[nodiscard]] bool SaveBookmarks(const BookmarkList& list);

// 40074: bookmarks the tree's selected node; false when nothing is selected
// or the location gives no title (nothing is shown then).
bool AddBookmark(QMenu* menu, BookmarkList& list, const MemoSelectView* tree);
// 40075: runs the "Edit bookmarks" dialog over `owner`, then rebuilds the
// menu from the list (also after Cancel, which renumbers and refreshes).
void EditBookmarks(QWidget* owner, QMenu* menu, BookmarkList& list);
// 41000 and up: selects and opens the bookmark's location in the tree; false
// when the id is not the list's or the location does not parse. A location
// that no longer exists finds no node, which is no error.
bool OpenBookmark(const BookmarkList& list, int commandId, MemoSelectView* tree);
