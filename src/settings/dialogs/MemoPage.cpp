/*
 * Edits the root folder of the notes and two switches. Paths are shown in the host's form but
 * checked, created and stored in the program's form, so each crossing goes through ToHostForm or
 * FromHostForm. OnInit fills the box from the folder history, OnCommand lets a chooser replace its
 * text, and OnApply validates the text, offers to create a missing folder and then stores it in
 * the history and the settings.
 */
#include "settings/dialogs/OptionsPages.h"

#include <QComboBox>

#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "settings/dialogs/HistoryCombo.h"
#include "settings/dialogs/PageControls.h"
#include "ui/ModalDialog.h"
#include "ui/ModalMessageBox.h"
#include "ui/QtStrings.h"
#include "ui_page106.h"
#include "views/FileChooser.h"

NERLO_FORM_TEMPLATE(106, Ui::Page106);

namespace {

constexpr std::u16string_view kCaptionNerlo = u"Nerlo";
constexpr std::u16string_view kCaptionError = u"ERROR";
constexpr std::u16string_view kTopDirHistory = u"TopDirHistory";

// What the platform's text reads would get from fixed buffers.
constexpr std::size_t kRootTextLength = 259;

}  // namespace

bool CreateFolderWithParents(std::u16string_view path) {
  if (path.empty() || path.front() != u'\\') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // A folder that already exists counts as success, which lets the loop below walk over the
  // existing part of a path.
  auto ensure = [](std::u16string_view folder) {
    const DWORD attributes = GetFileAttributesW(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES) return CreateDirectoryW(folder);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
    SetLastError(ERROR_FILE_EXISTS);
    return false;
  };
  // Starts at 1 to skip the leading backslash. For "\a\b" the loop ensures "\a" at index 2, and
  // the call after it ensures "\a\b". The first failure ends the walk; parents made up to then
  // remain.
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (path[i] == u'\\' && !ensure(path.substr(0, i))) return false;
  }
  return ensure(path);
}

void MemoPage::OnInit(QWidget* page) {
  static constexpr DialogTextPair kTexts[] = {{1045, kMsgRootFolderLabel},
                                              {1046, kMsgRootFolderHint},
                                              {1024, kMsgSyncTitle},
                                              {1047, kMsgSyncTitleHint},
                                              {1043, kMsgOpenReadOnly}};
  SetDialogTexts(page, -1, kTexts);
  Property* p = GetProperty();
  LimitEditText(page, 1002, kRootTextLength);
  if (auto* combo = DialogItemAs<QComboBox>(page, 1002)) {
    // The folders are shown as the host writes them; the settings keep
    // the program's form.
    LoadHistory(combo, kTopDirHistory);
    ShowHistoryInHostForm(combo);
    // The stored folder is used only when the history gave no text. Otherwise the newest entry is
    // shown, which OnApply makes the last accepted folder.
    if (combo->currentText().isEmpty()) combo->setEditText(ToHostForm(p->topDir));
  }
  // The box has the opposite sense of the setting: ticked means keepTitle is 0. OnApply turns it
  // round again.
  SetChecked(page, 1024, p->keepTitle == 0);
  SetChecked(page, 1043, p->openReadOnly != 0);
}

int MemoPage::OnCommand(QWidget* page, int controlId, int notifyCode) {
  if (controlId != 1003 || notifyCode != kNotifyClicked) return 0;
  FileChooser chooser;
  auto* combo = DialogItemAs<QComboBox>(page, 1002);
  const std::u16string current = combo ? FromHostForm(combo->currentText()) : std::u16string();
  if (chooser.Run(page, Msg(kMsgChooseFolder), {}, current) == IDOK) {
    // Only the box changes here; the settings wait for OnApply. After a cancelled chooser the
    // typed text stays.
    if (combo) combo->setEditText(ToHostForm(chooser.GetResult()));
  }
  return 0;
}

bool MemoPage::OnApply(QWidget* page) {
  Property* p = GetProperty();
  auto* combo = DialogItemAs<QComboBox>(page, 1002);
  if (!combo) return false;
  p->keepTitle = Checked(page, 1024) ? 0 : 1;

  std::u16string text = FromHostForm(ToQ(Cut(combo->currentText(), kRootTextLength)));
  const std::size_t start = text.find_first_not_of(u" \t");
  // Only leading blanks go. A text of nothing but blanks gives npos and is erased whole, so it is
  // refused as empty below.
  text.erase(0, start == std::u16string::npos ? text.size() : start);
  if (text.empty()) {
    FocusAndSelect(combo);
    return false;
  }
  // Compared before the trailing backslashes are stripped, while the top folder is still spelled
  // as a single backslash.
  if (text == u"\\") {
    (void)ModalMessageBox(page, Msg(kMsgRootIsTop), kCaptionNerlo, MB_OK | MB_ICONERROR);
    combo->setFocus(Qt::OtherFocusReason);
    return false;
  }
  StripTrailingBackslashes(text);
  if (GetFileAttributesW(text) == INVALID_FILE_ATTRIBUTES) {
    if (ModalMessageBox(page, Msg(kMsgDirectoryMissingCreate), Msg(kMsgCreateDirectory),
                        MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
      // Declining leaves the text selected in the box, ready to be corrected, and topDir
      // unchanged.
      FocusAndSelect(combo);
      return false;
    }
    if (!CreateFolderWithParents(text)) {
      (void)ModalMessageBox(page, Msg(kMsgCreateDirectoryFailed), kCaptionError,
                            MB_OK | MB_ICONERROR);
      FocusAndSelect(combo);
      return false;
    }
  }
  // A history that cannot be written costs the user nothing but the entry.
  (void)SaveHistory(HostFormComboToHistory(combo), kTopDirHistory, text, kTopDirHistoryLimit);
  p->openReadOnly = Flag(page, 1043);
  // The text is moved away last, because the history above still needs it.
  p->topDir = std::move(text);
  return true;
}
