#include "settings/dialogs/OptionsDialog.h"

#include <string>

#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "settings/dialogs/OptionsPages.h"
#include "store/Repository.h"
#include "ui/ModalMessageBox.h"

namespace {

// Note objects find their files under the root folder in force while the
// store's own operations (delete, rename, copy, move) use the root it was set
// up with. Once the tree shows a new root, both must mean the same folder, or
// deleting a note shown under the new root would delete the file of that
// name under the old one. The three options keep their start-up copies.
void FollowRootChange(const std::u16string& oldRoot, const std::u16string& newRoot) {
  Repository& repository = Repository::Instance();
  if (!repository.IsReady() || oldRoot == newRoot) return;
  const RepositoryOptions options = repository.GetOptions();
  (void)repository.Init(newRoot, options, repository.GetPasswordManager());
}

}  // namespace

int ShowOptionsDialog(Property* property, QWidget* owner, std::u16string_view currentLocation) {
  MemoPage memo(property);
  TopPage top(property, currentLocation);
  SecurityPage security(property);
  FontPage font(property);
  DatePage date(property);
  MemoViewPage memoView(property);
  ExtAppPage extApp(property);
  AppButtonPage appButton(property);
  SipPage sip(property);
  PropertyPage* const pages[] = {&memo,     &top,    &security,  &font, &date,
                                 &memoView, &extApp, &appButton, &sip};
  const std::u16string oldRoot = property->topDir;
  const int result = RunPropertySheet(owner, pages, Msg(kMsgPropertyCaption));
  // A root folder taken from a page that was left before Cancel waits, like
  // every such value, for the next save; the tree is not reloaded then.
  if (result != 1) return 2;
  if (!property->Save())
    (void)ModalMessageBox(nullptr, Msg(kMsgSaveDataFailed), u"ERROR", MB_OK | MB_ICONERROR);
  FollowRootChange(oldRoot, property->topDir);
  return 1;
}
