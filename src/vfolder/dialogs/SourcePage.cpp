#include "vfolder/dialogs/SourcePage.h"

#include <QLineEdit>

#include "foundation/MessageBox.h"
#include "settings/MessageTable.h"
#include "ui/ModalDialog.h"
#include "ui/ModalMessageBox.h"
#include "ui/QtStrings.h"
#include "ui_page138.h"
#include "vfolder/VFFolderSource.h"

NERLO_FORM_TEMPLATE(138, Ui::Page138);

namespace {

// The root folder as the user reads it ("/home/ann/Notes").
QString HostRoot() { return ToHostForm(VFFolderSource::RootFolder()); }

// The stored folder (relative to the root, "Work\Ideas", with or without a
// leading "\") as the user reads and types it: the full host path under
// the root ("/home/ann/Notes/Work/Ideas"; the root itself for an empty
// folder). A stored folder that leaves the root is shown as it is stored,
// so that OK refuses it as before.
QString ShownFolder(std::u16string_view folder) {
  if (!VFFolderSource::StaysInsideRoot(folder)) return ToHostForm(folder);
  while (!folder.empty() && folder.front() == u'\\') folder.remove_prefix(1);
  QString shown = HostRoot();
  if (!folder.empty()) shown += QLatin1Char('/') + ToHostForm(folder);
  return shown.isEmpty() ? QStringLiteral("/") : shown;
}

// What was typed, in the stored form: a host path (beginning with "/")
// under the root loses the root's part; any other text is a folder
// relative to the root as before ("/" or "\" between names). A host path
// elsewhere has no stored form (false). Only the separators change, so
// every character of a name goes through.
bool StoredFolder(const QString& typed, std::u16string& folder) {
  if (!typed.startsWith(QLatin1Char('/'))) {
    folder = FromHostForm(typed);
    return true;
  }
  const QString root = HostRoot();
  if (typed == root) {
    folder.clear();
    return true;
  }
  if (!typed.startsWith(root + QLatin1Char('/'))) return false;
  folder = FromHostForm(typed.mid(root.size() + 1));
  return true;
}

}  // namespace

SourcePage::SourcePage(VFFolderSource* source)
    : PropertyPage(kTemplateId, kMsgSourcePage, nullptr), source_(source) {}

void SourcePage::OnInit(QWidget* page) {
  auto* edit = DialogItemAs<QLineEdit>(page, kFolderId);
  if (!edit || !source_) return;
  edit->setText(ShownFolder(source_->GetFolder()));
}

bool SourcePage::OnApply(QWidget* page) {
  auto* edit = DialogItemAs<QLineEdit>(page, kFolderId);
  if (!edit || !source_) return true;
  // Left as shown, the folder keeps the form it is stored in.
  std::u16string folder = source_->GetFolder();
  const bool typed = edit->text() != ShownFolder(folder);
  if ((typed && !StoredFolder(edit->text(), folder)) || !VFFolderSource::StaysInsideRoot(folder)) {
    // The page stays open with the text, so it can be mended.
    ModalMessageBox(page, Msg(kMsgOutsideRoot), u"Nerlo", MB_OK | MB_ICONWARNING);
    edit->setFocus();
    return false;
  }
  return source_->SetFolder(folder);
}
