/*
 * Edits two font choices with one set of code. Each row of kFontGroups ties the controls of one
 * font to its Property fields, and OnInit, OnCommand and OnApply loop over these rows. A stored
 * size of kSystemFontSize means "use the default font", whatever the stored name says. OnInit
 * fills the boxes from the settings, OnCommand enables or disables them as the default box is
 * clicked, and OnApply checks the size and writes the fields back.
 */
#include "settings/dialogs/OptionsPages.h"

#include <QComboBox>
#include <QFontDatabase>

#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "settings/dialogs/PageControls.h"
#include "ui/ModalDialog.h"
#include "ui/ModalMessageBox.h"
#include "ui/QtStrings.h"
#include "ui_page112.h"

NERLO_FORM_TEMPLATE(112, Ui::Page112);

namespace {

constexpr std::u16string_view kCaptionNerlo = u"Nerlo";
constexpr int kSmallestListedFontSize = 6;
constexpr int kLargestListedFontSize = 32;
constexpr int kDefaultFontSize = 9;
constexpr std::int32_t kSystemFontSize = -1;
constexpr const char16_t* kDefaultFaceName = u"Tahoma";

}  // namespace

namespace {

// The four numbers are control ids on the page; the member pointers name the Property fields they
// are loaded from and saved to.
struct FontGroup {
  int useDefault;
  int face;
  int size;
  int clearType;
  std::u16string Property::*faceName;
  std::int32_t Property::*fontSize;
  std::uint8_t Property::*quality;
};

constexpr FontGroup kFontGroups[] = {
    {1015, 1011, 1013, 1059, &Property::selectViewFontName, &Property::selectViewFontSize,
     &Property::selectViewFontQuality},
    {1016, 1012, 1014, 1060, &Property::detailsViewFontName, &Property::detailsViewFontSize,
     &Property::detailsViewFontQuality},
};

// The "use default" box is left out on purpose of the ids here: it has to stay usable to switch
// the group on again.
void EnableFontGroup(QWidget* page, const FontGroup& group, bool enabled) {
  for (int id : {group.face, group.size, group.clearType})
    if (QWidget* item = DialogItem(page, id)) item->setEnabled(enabled);
}

// Decimal digits only, greater than 0 and within the stored 32-bit number.
bool ParseFontSize(const QString& text, std::int32_t* size) {
  // "12" is read as 1, then 12. An empty text, "0", " 9", "-9" and "10.5" are refused, and *size
  // is then left untouched.
  if (text.isEmpty()) return false;
  long long value = 0;
  for (QChar c : text) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c.unicode() - u'0');
    // Tested after each digit, so value is at most 2147483647 before the next one. Ten times that
    // plus 9 fits easily in 64 bits, and no length of input can overflow.
    if (value > INT32_MAX) return false;
  }
  if (value <= 0) return false;
  *size = static_cast<std::int32_t>(value);
  return true;
}

// A family as people know it: the font database marks a family that more
// than one foundry provides as "C059 [UKWN]"; that mark is no part of the
// name and must never be stored as one.
QString PlainFamily(const QString& family) {
  // In "C059 [UKWN]" the mark starts at index 4, which leaves "C059". Asking for a position above
  // 0 keeps a name from being cut down to nothing.
  const qsizetype open = family.lastIndexOf(QStringLiteral(" ["));
  return open > 0 && family.endsWith(u']') ? family.left(open) : family;
}

// The installed families, each once, without foundry marks, in
// alphabetical order.
QStringList PlainFamilies() {
  QStringList families;
  for (const QString& family : QFontDatabase::families()) {
    // A leading "@" is how Windows marks the vertical-writing variant of a font.
    if (family.startsWith(u'@')) continue;
    const QString plain = PlainFamily(family);
    // Two foundries' versions of a family become equal once the marks are gone; the first spelling
    // met is kept.
    if (!families.contains(plain, Qt::CaseInsensitive)) families.push_back(plain);
  }
  families.sort(Qt::CaseInsensitive);
  return families;
}

}  // namespace

void FontPage::OnInit(QWidget* page) {
  static constexpr DialogTextPair kTexts[] = {
      {1064, kMsgTreeFontLabel}, {1015, kMsgUseDefaultFont}, {1059, kMsgUseClearType},
      {1060, kMsgUseClearType},  {1065, kMsgMemoFontLabel},  {1016, kMsgUseDefaultFont}};
  SetDialogTexts(page, -1, kTexts);
  const QStringList families = PlainFamilies();
  // What "use default" shows: the font the program really uses then.
  const QString defaultFamily =
      families.contains(ToQ(kDefaultFaceName), Qt::CaseInsensitive)
          ? ToQ(kDefaultFaceName)
          : PlainFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());

  const Property* p = GetProperty();
  for (const FontGroup& group : kFontGroups) {
    // The size alone decides; the name is not looked at.
    const bool useDefault = p->*group.fontSize == kSystemFontSize;
    SetChecked(page, group.useDefault, useDefault);
    EnableFontGroup(page, group, !useDefault);

    if (auto* face = DialogItemAs<QComboBox>(page, group.face)) {
      face->addItems(families);
      const QString wanted = useDefault ? defaultFamily : PlainFamily(ToQ(p->*group.faceName));
      // MatchFixedString compares without regard to case, so a stored "tahoma" finds "Tahoma".
      int found = face->findText(wanted, Qt::MatchFixedString);
      // A stored family that is not installed here stays the choice (first
      // in the list), rather than the list's first family taking its place
      // at the next OK.
      if (found < 0 && !wanted.isEmpty()) {
        face->insertItem(0, wanted);
        found = 0;
      }
      // Nothing is found here only if the wanted name is empty; the first family is then chosen.
      face->setCurrentIndex(found >= 0 ? found : 0);
    }
    if (auto* size = DialogItemAs<QComboBox>(page, group.size)) {
      for (int n = kSmallestListedFontSize; n <= kLargestListedFontSize; ++n)
        size->addItem(QString::number(n));
      const std::int32_t wanted = useDefault ? kDefaultFontSize : p->*group.fontSize;
      if (wanted >= kSmallestListedFontSize && wanted <= kLargestListedFontSize) {
        // The list starts at 6, so size 9 has index 3.
        size->setCurrentIndex(wanted - kSmallestListedFontSize);
      } else {
        // A size outside 6 to 32, such as 40, gets an entry of its own at the top, so that it is
        // shown and survives the next OK.
        size->insertItem(0, QString::number(wanted));
        size->setCurrentIndex(0);
      }
    }
    SetChecked(page, group.clearType, p->*group.quality != 0);
  }
}

int FontPage::OnCommand(QWidget* page, int controlId, int notifyCode) {
  if (notifyCode != kNotifyClicked) return 0;
  for (const FontGroup& group : kFontGroups)
    if (controlId == group.useDefault) EnableFontGroup(page, group, !Checked(page, controlId));
  return 0;
}

bool FontPage::OnApply(QWidget* page) {
  Property* p = GetProperty();
  for (const FontGroup& group : kFontGroups) {
    // The name is emptied along with setting the marker size, so no unused family stays behind in
    // the settings.
    if (Checked(page, group.useDefault)) {
      (p->*group.faceName).clear();
      p->*group.fontSize = kSystemFontSize;
    } else {
      auto* face = DialogItemAs<QComboBox>(page, group.face);
      auto* size = DialogItemAs<QComboBox>(page, group.size);
      std::int32_t height = 0;
      // The text is parsed, not the index, since an inserted size shifts the indexes. On a bad
      // size this group's name and size keep their old values.
      if (!size || !ParseFontSize(size->currentText(), &height)) {
        (void)ModalMessageBox(size, Msg(kMsgInvalidFontSize), kCaptionNerlo,
                              MB_OK | MB_ICONWARNING);
        if (size) size->setFocus(Qt::OtherFocusReason);
        return false;
      }
      p->*group.faceName = face ? Cut(face->currentText(), Property::kFontNameLength) : u"";
      p->*group.fontSize = height;
    }
    // Stored in both cases, so the ClearType choice also holds for the default font, though its
    // box is disabled then.
    p->*group.quality = Checked(page, group.clearType) ? Property::kClearTypeQuality : 0;
  }
  return true;
}
