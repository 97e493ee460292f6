// Command numbers of the menu items, menu bar buttons, accelerators, hardware
// buttons and bookmarks. They are part of the program's interface: every pane
// and the frame dispatch them through OnCommand(id), and tests send them.
#pragma once

// Menu items, menu bar buttons and accelerators.
constexpr int kCmdExit = 40003;
constexpr int kCmdMemoMenu = 40007;  // "Memo" (tree) / "Edit" (editor) popup button
constexpr int kCmdTreeToolMenu = 40013;
constexpr int kCmdNewMemo = 40019;
constexpr int kCmdReturnList = 40022;
constexpr int kCmdAbout = 40023;
constexpr int kCmdEncrypt = 40024;
constexpr int kCmdDecrypt = 40025;
constexpr int kCmdDelete = 40030;
constexpr int kCmdOptions = 40031;
constexpr int kCmdNewFolder = 40035;
constexpr int kCmdForgetPass = 40036;
constexpr int kCmdCopy = 40041;
constexpr int kCmdPaste = 40042;
constexpr int kCmdCut = 40043;
constexpr int kCmdSave = 40044;
constexpr int kCmdInsertDate1 = 40053;
constexpr int kCmdInsertDate2 = 40054;
constexpr int kCmdSelectAll = 40058;
constexpr int kCmdWrapText = 40059;
constexpr int kCmdEditorToolMenu = 40060;
constexpr int kCmdFind = 40062;
constexpr int kCmdFindNext = 40063;
constexpr int kCmdFindPrev = 40064;
constexpr int kCmdRename = 40065;
constexpr int kCmdUndo = 40067;
constexpr int kCmdToggleReadOnly = 40068;
constexpr int kCmdQuickFilter = 40069;
constexpr int kCmdVirtualFolder = 40070;
constexpr int kCmdAddBookmark = 40074;
constexpr int kCmdEditBookmark = 40075;
constexpr int kCmdBookmarkMenu = 40077;
constexpr int kCmdTwoPane = 40078;
// Ctrl+K: the live filter above the tree.
constexpr int kCmdLiveFilter = 40079;
// F5: the tree reads the selected folder from disk again, and the note shown
// is read again when another program changed it.
constexpr int kCmdRefresh = 40080;

// The action button (key pair F23 + Enter): the tree opens its selection,
// the editor returns to the list.
constexpr int kCmdAction = 30001;

// Bookmark menu items: kCmdBookmarkBase + index.
constexpr int kCmdBookmarkBase = 41000;

// Extras of the tree's tap-and-hold menu.
constexpr int kCmdJumpToOriginal = 107;
constexpr int kCmdOpenByExplorer = 108;  // also "Open by association" for a file
constexpr int kCmdExtApp1 = 109;
constexpr int kCmdExtApp2 = 110;

// Hardware application buttons 1..5 (hot-key ids, as the device's virtual keys).
constexpr int kHotKeyAppButton1 = 193;
constexpr int kHotKeyAppButton5 = 197;

// Panes and layouts of the main frame.
constexpr int kPaneTree = 1;
constexpr int kPaneEditor = 2;
constexpr int kLayoutTwoPanes = 1;
constexpr int kLayoutTreeOnly = 2;
constexpr int kLayoutEditorOnly = 3;

// Child-window identifiers: the tree control and the editor's two edit windows.
constexpr int kTreeControlId = 102;
constexpr int kEditorWrapId = 101;
constexpr int kEditorNoWrapId = 105;

// Bits of MainFrame::OpenNote's flags.
constexpr unsigned kOpenNoteForce = 1;  // load even without a password; always show the editor

// MainFrame::PostSwitchView arguments (the tree's request to show a pane).
constexpr int kSwitchViewEditor = 0;
constexpr int kSwitchViewTree = 1;
