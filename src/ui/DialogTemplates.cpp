#include "ui/DialogTemplates.h"

#include <QMap>

#include "platform/Win32.h"

namespace {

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
  return true;
}
