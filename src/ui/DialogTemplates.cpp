#include "ui/DialogTemplates.h"

#include <QAbstractButton>
#include <QMap>
#include <QWidget>

#include "platform/Win32.h"
#include "settings/MessageIds.h"
#include "settings/MessageTable.h"
#include "ui/QtStrings.h"

namespace {

// The controls of the forms that have no label of their own (the labelled
// ones are their labels' buddies in the forms): what assistive technology
// calls them. A button that shows "..." also gets the name as its tooltip,
// which is its description.
struct ControlName {
  int templateId;
  int controlId;
  int nameMessage;
};
constexpr ControlName kControlNames[] = {
    {103, 1029, kMsgMenuAbout},           // the program's version and notices
    {106, 1003, kMsgChooseFolder},        // the root folder's "..."
    {112, 1013, kMsgFontSize},            // the tree's font size
    {112, 1014, kMsgFontSize},            // the editor's font size
    {116, 1032, kMsgDatePage},            // how date formats are written
    {126, 1041, kMsgVFolderSettings},     // the virtual folder list
    {134, 1039, kMsgEditBookmarkCaption}, // the bookmark list
    {135, 1067, kMsgChooseApplication},   // Application1's "..."
    {135, 1068, kMsgChooseApplication},   // Application2's "..."
    {135, 1069, kMsgExtAppPage},          // the caution about backups
    {138, 1043, kMsgSourcePage},          // the source folder
    {139, 1044, kMsgFilterPage},          // the filter stage list
};

void NameControls(int templateId, QWidget* window) {
  for (const ControlName& entry : kControlNames) {
    if (entry.templateId != templateId) continue;
    auto* control = window->findChild<QWidget*>(QStringLiteral("c%1").arg(entry.controlId));
    if (!control) continue;
    const QString name = ToQ(Msg(entry.nameMessage));
    control->setAccessibleName(name);
    if (qobject_cast<QAbstractButton*>(control)) control->setToolTip(name);
  }
}

QMap<int, FormTemplate>& Templates() {
  static QMap<int, FormTemplate> templates;
  return templates;
}

}  // namespace

bool RegisterFormTemplate(int id, FormTemplate setup) {
  Templates().insert(id, std::move(setup));
  return true;
}

bool HasFormTemplate(int id) { return Templates().contains(id); }

bool BuildFormTemplate(int id, QWidget* window) {
  // A copy: a template may register others while it builds, which would
  // move the one running.
  const FormTemplate setup = Templates().value(id);
  if (!setup || !window || !setup(window)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  NameControls(id, window);
  return true;
}
