#include "vfolder/dialogs/FilterSettingsSheet.h"

#include <array>

#include "settings/MessageTable.h"
#include "settings/dialogs/PropertyPage.h"
#include "vfolder/VFDefinition.h"
#include "vfolder/VFFolderSource.h"
#include "vfolder/dialogs/FilterPage.h"
#include "vfolder/dialogs/SourcePage.h"

namespace {

// The filter page is the one the user comes for; the source page is built
// only when visited.
constexpr int kStartPage = 1;

}  // namespace

int RunFilterSettingsSheet(VFDefinition& definition, PasswordManager* passwordManager,
                           QWidget* parent) {
  auto* source = dynamic_cast<VFFolderSource*>(definition.head.get());
  if (!source || !definition.collector) return 2;
  SourcePage sourcePage(source);
  FilterPage filterPage(&definition, passwordManager);
  const std::array<PropertyPage*, 2> pages = {&sourcePage, &filterPage};
  return RunPropertySheet(parent, pages, Msg(kMsgFilterSettings), kStartPage);
}
