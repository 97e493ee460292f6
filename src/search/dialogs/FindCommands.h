// The three find commands of the main window: Find (40062), Find next
// (40063) and Find previous (40064), on the active pane. In the editor they
// search the open note; in the tree they walk the notes on disk behind
// dialog 122 and open the first note that matches with the match selected.
// The current SearchEngine and the two restart flags live in the host's
// MemoManager, the started-in-list flag in the host.
#pragma once

class FindHost;

// Dialog 121, a new engine, then the first search. A pattern the library
// rejects is shown in a warning box and the previous engine stays.
void Find(FindHost& host);
// Without an engine these run Find instead.
void FindNext(FindHost& host);
void FindPrevious(FindHost& host);
// Walks the tree from the selected node with the current engine and acts
// on the result (opens the match, or messages 51, 80, 81). The result:
// 0 found, 1 not found, 2 error, 3 cancelled; -1 when there was nothing to
// search (no engine, no selection).
int SearchTree(FindHost& host, bool forward, bool skipFirst);
