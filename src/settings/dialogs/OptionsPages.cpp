/*
 * Moves the settings of a Property into the controls of the nine Options pages and back. The sheet
 * builds a page from its template when it is first shown and calls OnInit once; clicks then reach
 * OnCommand, which changes only controls, and OnApply runs when the page is left or the sheet is
 * confirmed. When OnApply returns false the sheet stays on that page. Accepted values go straight
 * into the shared Property, so they outlast a later Cancel, and writing them to the store is left
 * to the caller. Control ids count within one page only: 1024 is a box on both the Memo and the
 * AppButton page.
 */
#include "settings/dialogs/OptionsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "settings/dialogs/HistoryCombo.h"
#include "ui/ModalDialog.h"
#include "ui/ModalMessageBox.h"
#include "ui/QtStrings.h"
#include "ui_page106.h"
#include "ui_page111.h"
#include "ui_page112.h"
#include "ui_page116.h"
#include "ui_page119.h"
#include "ui_page120.h"
#include "ui_page127.h"
#include "ui_page128.h"
#include "ui_page135.h"
#include "views/FileChooser.h"

// The numbers match the page ids in OptionsPages.h. RunPropertySheet looks for the template of
// every page first and returns -1 without opening the sheet when one is not found.
NERLO_PAGE_TEMPLATE(106, Ui::Page106);
NERLO_PAGE_TEMPLATE(127, Ui::Page127);
NERLO_PAGE_TEMPLATE(111, Ui::Page111);
NERLO_PAGE_TEMPLATE(112, Ui::Page112);
NERLO_PAGE_TEMPLATE(116, Ui::Page116);
NERLO_PAGE_TEMPLATE(119, Ui::Page119);
NERLO_PAGE_TEMPLATE(135, Ui::Page135);
NERLO_PAGE_TEMPLATE(120, Ui::Page120);
NERLO_PAGE_TEMPLATE(128, Ui::Page128);

namespace {

constexpr std::u16string_view kCaptionNerlo = u"Nerlo";
constexpr std::u16string_view kCaptionError = u"ERROR";
// MemoPage loads and saves the list under this one name; with two different names the saved
// entries would not come back.
constexpr std::u16string_view kTopDirHistory = u"TopDirHistory";

// What the platform's text reads would get from fixed buffers.
constexpr std::size_t kRootTextLength = 259;
constexpr std::size_t kTimeOutTextLength = 63;
constexpr std::size_t kDateFormatTextLength = 254;
constexpr std::size_t kTabstopTextLength = 29;
constexpr std::size_t kDefaultNoteLength = 259;
constexpr std::size_t kExtAppLength = 259;

constexpr int kMaxPassTimeOut = 60;
// The list holds each size between these two bounds, so the index of a size is its value minus the
// smallest: 9 sits at index 3.
constexpr int kSmallestListedFontSize = 6;
constexpr int kLargestListedFontSize = 32;
constexpr int kDefaultFontSize = 9;
// Stored in place of a font size to say that the default font is in use. ParseFontSize accepts
// only numbers above 0, so a typed size cannot be mistaken for it.
constexpr std::int32_t kSystemFontSize = -1;
constexpr std::int32_t kSipKeepSpace = 16;
constexpr const char16_t* kDefaultFaceName = u"Tahoma";
// The help box of the date page keeps its columns at 16 dialog units; a
// dialog unit across is a quarter of the average character width.
constexpr int kDateHelpTabStopUnits = 16;

// The pattern of the application chooser; the chooser takes it for every
// executable file, as programs here carry no ".exe".
constexpr std::u16string_view kApplicationPattern = u"*.exe";

// The limit counts UTF-16 units; a shorter text comes back whole, as substr stops at the end.
std::u16string Cut(const QString& text, std::size_t length) {
  return FromQ(text).substr(0, length);
}

// A box that is not found counts as not checked, so Flag then gives 0.
bool Checked(QWidget* page, int id) {
  auto* box = DialogItemAs<QCheckBox>(page, id);
  return box && box->isChecked();
}

void SetChecked(QWidget* page, int id, bool on) {
  if (auto* box = DialogItemAs<QCheckBox>(page, id)) box->setChecked(on);
}

DWORD Flag(QWidget* page, int id) { return Checked(page, id) ? 1 : 0; }

std::u16string EditText(QWidget* page, int id, std::size_t length) {
  auto* edit = DialogItemAs<QLineEdit>(page, id);
  return edit ? Cut(edit->text(), length) : std::u16string();
}

void SetEditText(QWidget* page, int id, std::u16string_view text) {
  if (auto* edit = DialogItemAs<QLineEdit>(page, id)) edit->setText(ToQ(text));
}

void Focus(QWidget* page, int id) {
  if (QWidget* item = DialogItem(page, id)) item->setFocus(Qt::OtherFocusReason);
}

// Focus a combo box and select its text, so the user types over it.
void FocusAndSelect(QComboBox* combo) {
  combo->setFocus(Qt::OtherFocusReason);
  if (QLineEdit* edit = combo->lineEdit()) edit->selectAll();
}

}  // namespace

// Walks the path from left to right and makes sure of the folder before each backslash, then of
// the whole path: "\a\b" checks "\a" first and "\a\b" last. It stops at the first failure and
// leaves the folders made until then in place.
bool CreateFolderWithParents(std::u16string_view path) {
  if (path.empty() || path.front() != u'\\') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // A folder that is already there counts as success, so the walk can pass over existing parents.
  // A file of that name ends it.
  auto ensure = [](std::u16string_view folder) {
    const DWORD attributes = GetFileAttributesW(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES) return CreateDirectoryW(folder);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
    SetLastError(ERROR_FILE_EXISTS);
    return false;
  };
  // Starts at 1 because nothing stands before the leading backslash; index 0 would ask for a
  // folder with an empty name.
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (path[i] == u'\\' && !ensure(path.substr(0, i))) return false;
  }
  return ensure(path);
}

// --- Page 1, "Memo"

void MemoPage::OnInit(QWidget* page) {
  // Each pair joins a control id with the number of its text in the message table; the other pages
  // do the same.
  static constexpr DialogTextPair kTexts[] = {
      {1045, 234}, {1046, 235}, {1024, 236}, {1047, 237}, {1043, 238}};
  SetDialogTexts(page, -1, kTexts);
  Property* p = GetProperty();
  // What LoadHistory leaves in the edit part comes first; the current root is filled in only when
  // that is empty.
  if (auto* combo = DialogItemAs<QComboBox>(page, 1002)) {
    LoadHistory(combo, kTopDirHistory);
    if (combo->currentText().isEmpty()) combo->setEditText(ToQ(p->topDir));
  }
  // This box shows the opposite of the setting: it is ticked when keepTitle is 0. OnApply turns it
  // round again, so the two lines must change together.
  SetChecked(page, 1024, p->keepTitle == 0);
  SetChecked(page, 1043, p->openReadOnly != 0);
}

// The chosen folder only replaces the text of the combo box; OnApply checks and stores it like a
// typed one. The sheet ignores the value returned here.
int MemoPage::OnCommand(QWidget* page, int controlId, int notifyCode) {
  if (controlId != 1003 || notifyCode != kNotifyClicked) return 0;
  FileChooser chooser;
  if (chooser.Run(page, Msg(38)) == IDOK) {
    if (auto* combo = DialogItemAs<QComboBox>(page, 1002))
      combo->setEditText(ToQ(chooser.GetResult()));
  }
  return 0;
}

// Takes the root text through its checks in order and stores it only after the last one. keepTitle
// is set before the checks, openReadOnly and topDir after them.
bool MemoPage::OnApply(QWidget* page) {
  Property* p = GetProperty();
  auto* combo = DialogItemAs<QComboBox>(page, 1002);
  if (!combo) return false;
  p->keepTitle = Checked(page, 1024) ? 0 : 1;

  std::u16string text = Cut(combo->currentText(), kRootTextLength);
  // Only blanks and tabs at the front go. A text made of nothing else gives npos, is erased whole
  // and falls into the empty case below.
  const std::size_t start = text.find_first_not_of(u" \t");
  text.erase(0, start == std::u16string::npos ? text.size() : start);
  if (text.empty()) {
    FocusAndSelect(combo);
    return false;
  }
  if (text == u"\\") {
    (void)ModalMessageBox(page, Msg(66), kCaptionNerlo, MB_OK | MB_ICONERROR);
    combo->setFocus(Qt::OtherFocusReason);
    return false;
  }
  StripTrailingBackslashes(text);
  // A missing folder is made only after the user agrees. Declining, or a failure to make it, leads
  // back to the field with the text selected.
  if (GetFileAttributesW(text) == INVALID_FILE_ATTRIBUTES) {
    if (ModalMessageBox(page, Msg(36), Msg(37), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
      FocusAndSelect(combo);
      return false;
    }
    if (!CreateFolderWithParents(text)) {
      (void)ModalMessageBox(page, Msg(28), kCaptionError, MB_OK | MB_ICONERROR);
      FocusAndSelect(combo);
      return false;
    }
  }
  // A history that cannot be written costs the user nothing but the entry.
  (void)SaveHistory(combo, kTopDirHistory, text, kTopDirHistoryLimit);
  p->openReadOnly = Flag(page, 1043);
  // Moved last, because SaveHistory above still needs the text.
  p->topDir = std::move(text);
  return true;
}

// --- Page 2, "Toppage"

void TopPage::OnInit(QWidget* page) {
  static constexpr DialogTextPair kTexts[] = {{1072, 231}, {1047, 232}, {1048, 233}};
  SetDialogTexts(page, -1, kTexts);
  SetEditText(page, 1046, GetProperty()->defaultNote);
}

// Button 1047 puts in the location that was copied when the page object was made, and 1048 empties
// the field. Nothing is stored before OnApply.
int TopPage::OnCommand(QWidget* page, int controlId, int notifyCode) {
  if (notifyCode != kNotifyClicked) return 0;
  if (controlId == 1047)
    SetEditText(page, 1046, currentLocation_);
  else if (controlId == 1048)
    SetEditText(page, 1046, {});
  return 0;
}

// Takes any text, also an empty one, and so never holds the user on the page.
bool TopPage::OnApply(QWidget* page) {
  GetProperty()->defaultNote = EditText(page, 1046, kDefaultNoteLength);
  return true;
}

// --- Page 3, "Security"

void SecurityPage::OnInit(QWidget* page) {
  static constexpr DialogTextPair kTexts[] = {{1062, 251}, {1063, 252}, {1077, 286}, {1078, 287}};
  SetDialogTexts(page, -1, kTexts);
  SetEditText(page, 1010, ToU16(GetProperty()->passTimeOut));
  SetChecked(page, 1077, GetProperty()->useSafeFileName != 0);
}

// Both settings are written after the range check, so a refused number changes neither. 1 and 60
// pass, 0 and 61 do not, and -1 becomes the largest unsigned long and fails as well.
bool SecurityPage::OnApply(QWidget* page) {
  const long minutes = WToL(EditText(page, 1010, kTimeOutTextLength));
  // Compared unsigned, so a negative number counts as too large.
  if (minutes == 0 || static_cast<unsigned long>(minutes) > kMaxPassTimeOut) {
    Focus(page, 1010);
    return false;
  }
  GetProperty()->passTimeOut = static_cast<std::int32_t>(minutes);
  GetProperty()->useSafeFileName = Flag(page, 1077);
  return true;
}

// --- Page 4, "Font"

namespace {

// Ties the four control ids of one font to the Property members that hold its values. The page
// loops over kFontGroups and reaches the members with p->*, so one piece of code serves both
// fonts.
struct FontGroup {
  int useDefault;
  int face;
  int size;
  int clearType;
  std::u16string Property::*faceName;
  std::int32_t Property::*fontSize;
  std::uint8_t Property::*quality;
};

// The entries follow the field order of FontGroup. The ids are all int, so two swapped ones would
// still compile and drive the wrong control.
constexpr FontGroup kFontGroups[] = {
    {1015, 1011, 1013, 1059, &Property::selectViewFontName, &Property::selectViewFontSize,
     &Property::selectViewFontQuality},
    {1016, 1012, 1014, 1060, &Property::detailsViewFontName, &Property::detailsViewFontSize,
     &Property::detailsViewFontQuality},
};

// The box that selects the default font is left out, since it must stay usable to switch the group
// on again.
void EnableFontGroup(QWidget* page, const FontGroup& group, bool enabled) {
  for (int id : {group.face, group.size, group.clearType})
    if (QWidget* item = DialogItem(page, id)) item->setEnabled(enabled);
}

// Decimal digits only, greater than 0 and within the stored 32-bit number.
bool ParseFontSize(const QString& text, std::int32_t* size) {
  if (text.isEmpty()) return false;
  long long value = 0;
  for (QChar c : text) {
    // Signs, blanks and decimal points are refused too, so "+9", " 9" and "9.5" all fail.
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c.unicode() - u'0');
    // Tested after each digit, so a long text cannot overflow value: it is at most INT32_MAX
    // before the next multiplication. 2147483647 passes and 2147483648 fails at its last digit.
    if (value > INT32_MAX) return false;
  }
  if (value <= 0) return false;
  *size = static_cast<std::int32_t>(value);
  return true;
}

}  // namespace

void FontPage::OnInit(QWidget* page) {
  static constexpr DialogTextPair kTexts[] = {{1064, 239}, {1015, 240}, {1059, 282},
                                              {1060, 282}, {1065, 241}, {1016, 240}};
  SetDialogTexts(page, -1, kTexts);
  QStringList families;
  // On Windows a leading "@" marks the variant of a font for vertical writing; these are kept out
  // of the list.
  for (const QString& family : QFontDatabase::families())
    if (!family.startsWith(u'@')) families.push_back(family);

  const Property* p = GetProperty();
  for (const FontGroup& group : kFontGroups) {
    // The size alone decides whether the default is in use; the stored face name is not looked at.
    const bool useDefault = p->*group.fontSize == kSystemFontSize;
    SetChecked(page, group.useDefault, useDefault);
    EnableFontGroup(page, group, !useDefault);

    if (auto* face = DialogItemAs<QComboBox>(page, group.face)) {
      face->addItems(families);
      const QString wanted = useDefault ? ToQ(kDefaultFaceName) : ToQ(p->*group.faceName);
      // MatchFixedString ignores case by default. A font that is not installed falls back to the
      // first entry of the list.
      const int found = face->findText(wanted, Qt::MatchFixedString);
      face->setCurrentIndex(found >= 0 ? found : 0);
    }
    if (auto* size = DialogItemAs<QComboBox>(page, group.size)) {
      for (int n = kSmallestListedFontSize; n <= kLargestListedFontSize; ++n)
        size->addItem(QString::number(n));
      const std::int32_t wanted = useDefault ? kDefaultFontSize : p->*group.fontSize;
      // A listed size is picked by its offset: 12 gives index 12 - 6 = 6. Another one, such as 40,
      // is added at the top and selected, so the stored size is still shown.
      if (wanted >= kSmallestListedFontSize && wanted <= kLargestListedFontSize) {
        size->setCurrentIndex(wanted - kSmallestListedFontSize);
      } else {
        size->insertItem(0, QString::number(wanted));
        size->setCurrentIndex(0);
      }
    }
    SetChecked(page, group.clearType, p->*group.quality != 0);
  }
}

// Only the enabled state changes; face and size keep their contents, so unticking the box offers
// the earlier choice again.
int FontPage::OnCommand(QWidget* page, int controlId, int notifyCode) {
  if (notifyCode != kNotifyClicked) return 0;
  for (const FontGroup& group : kFontGroups)
    if (controlId == group.useDefault) EnableFontGroup(page, group, !Checked(page, controlId));
  return 0;
}

bool FontPage::OnApply(QWidget* page) {
  Property* p = GetProperty();
  for (const FontGroup& group : kFontGroups) {
    if (Checked(page, group.useDefault)) {
      (p->*group.faceName).clear();
      // With this value stored, the next OnInit ticks the default box again.
      p->*group.fontSize = kSystemFontSize;
    } else {
      auto* face = DialogItemAs<QComboBox>(page, group.face);
      auto* size = DialogItemAs<QComboBox>(page, group.size);
      std::int32_t height = 0;
      // The size is parsed before anything of the group is stored, so a refused size leaves its
      // face name and size as they were.
      if (!size || !ParseFontSize(size->currentText(), &height)) {
        (void)ModalMessageBox(size, Msg(112), kCaptionNerlo, MB_OK | MB_ICONWARNING);
        if (size) size->setFocus(Qt::OtherFocusReason);
        return false;
      }
      p->*group.faceName = face ? Cut(face->currentText(), Property::kFontNameLength) : u"";
      p->*group.fontSize = height;
    }
    // Stored for the default font as well: the box is greyed then but keeps its tick.
    p->*group.quality = Checked(page, group.clearType) ? Property::kClearTypeQuality : 0;
  }
  return true;
}

// --- Page 5, "Date"

void DatePage::OnInit(QWidget* page) {
  static constexpr DialogTextPair kTexts[] = {{1066, 243}, {1067, 244}, {1032, 67}};
  SetDialogTexts(page, -1, kTexts);
  if (auto* help = DialogItemAs<QPlainTextEdit>(page, 1032)) {
    help->setReadOnly(true);
    // 16 units of a quarter character make four average characters; with an average width of 7
    // pixels the stop is 7 * 16 / 4.0 = 28.
    help->setTabStopDistance(help->fontMetrics().averageCharWidth() * kDateHelpTabStopUnits / 4.0);
  }
  SetEditText(page, 1017, GetProperty()->dateFormat1);
  SetEditText(page, 1018, GetProperty()->dateFormat2);
}

// The formats are stored as typed, apart from the cut, and are not checked here.
bool DatePage::OnApply(QWidget* page) {
  GetProperty()->dateFormat1 = EditText(page, 1017, kDateFormatTextLength);
  GetProperty()->dateFormat2 = EditText(page, 1018, kDateFormatTextLength);
  return true;
}

// --- Page 6, "Memo view"

void MemoViewPage::OnInit(QWidget* page) {
  static constexpr DialogTextPair kTexts[] = {{1020, 245}, {1068, 246}, {1071, 247}, {1069, 248},
                                              {1023, 249}, {1070, 250}, {1076, 283}};
  SetDialogTexts(page, -1, kTexts);
  const Property* p = GetProperty();
  SetChecked(page, 1020, p->keepCaret != 0);
  SetEditText(page, 1022, ToU16(p->tabstop));
  SetChecked(page, 1023, p->switchWindowTitle != 0);
  SetChecked(page, 1076, p->disableSaveDlg != 0);
}

bool MemoViewPage::OnApply(QWidget* page) {
  Property* p = GetProperty();
  p->keepCaret = Flag(page, 1020);
  const long tabstop = WToL(EditText(page, 1022, kTabstopTextLength));
  // Zero and negative numbers send the focus back to the field without a message.
  if (tabstop <= 0) {
    Focus(page, 1022);
    return false;
  }
  p->tabstop = static_cast<std::int32_t>(tabstop);
  p->switchWindowTitle = Flag(page, 1023);
  p->disableSaveDlg = Flag(page, 1076);
  return true;
}

// --- Page 7, "External Apps"

void ExtAppPage::OnInit(QWidget* page) {
  static constexpr DialogTextPair kTexts[] = {{1064, 273}, {1065, 274}, {1066, 275}, {1069, 276}};
  SetDialogTexts(page, -1, kTexts);
  if (auto* note = DialogItemAs<QPlainTextEdit>(page, 1069)) note->setReadOnly(true);
  const Property* p = GetProperty();
  SetChecked(page, 1064, p->useSoftwareAssoc != 0);
  SetEditText(page, 1025, p->extApp1);
  SetEditText(page, 1026, p->extApp2);
}

// Button 1067 fills field 1025 and button 1068 fills field 1026. When the chooser is cancelled the
// field keeps its text.
int ExtAppPage::OnCommand(QWidget* page, int controlId, int notifyCode) {
  if (notifyCode != kNotifyClicked || (controlId != 1067 && controlId != 1068)) return 0;
  FileChooser chooser;
  if (chooser.Run(page, Msg(277), kApplicationPattern) == IDOK)
    SetEditText(page, controlId == 1067 ? 1025 : 1026, chooser.GetResult());
  return 0;
}

bool ExtAppPage::OnApply(QWidget* page) {
  Property* p = GetProperty();
  p->useSoftwareAssoc = Flag(page, 1064);
  p->extApp1 = EditText(page, 1025, kExtAppLength);
  p->extApp2 = EditText(page, 1026, kExtAppLength);
  return true;
}

// --- Page 8, "AppButton"

namespace {

// Check box and setting index of each hardware button, then the key filter.
constexpr int kAppButtonBoxes[5] = {1021, 1023, 1024, 1022, 1025};
constexpr int kDisableExtraActionBox = 1037;

}  // namespace

void AppButtonPage::OnInit(QWidget* page) {
  static constexpr DialogTextPair kTexts[] = {{1021, 258}, {1023, 259}, {1024, 260}, {1022, 261},
                                              {1025, 262}, {1075, 263}, {1037, 264}};
  SetDialogTexts(page, -1, kTexts);
  const Property* p = GetProperty();
  // The position in kAppButtonBoxes is the index in appButton, and the ids are not in rising
  // order: box 1022 belongs to appButton[3]. Sorting them would tie boxes to the wrong settings.
  for (int i = 0; i < 5; ++i) SetChecked(page, kAppButtonBoxes[i], p->appButton[i] != 0);
  SetChecked(page, kDisableExtraActionBox, p->disableExtraActionButton != 0);
}

bool AppButtonPage::OnApply(QWidget* page) {
  Property* p = GetProperty();
  for (int i = 0; i < 5; ++i) p->appButton[i] = Flag(page, kAppButtonBoxes[i]);
  p->disableExtraActionButton = Flag(page, kDisableExtraActionBox);
  return true;
}

// --- Page 9, "SIP"

void SipPage::OnInit(QWidget* page) {
  static constexpr DialogTextPair kTexts[] = {{1044, 265}};
  SetDialogTexts(page, -1, kTexts);
  // Any value other than 0 shows as ticked, while OnApply writes only 16 or 0; a stored 8
  // therefore becomes 16 when the ticked page is applied.
  SetChecked(page, 1044, GetProperty()->sipSizeDelta != 0);
}

bool SipPage::OnApply(QWidget* page) {
  GetProperty()->sipSizeDelta = Checked(page, 1044) ? kSipKeepSpace : 0;
  return true;
}
