/*
 * Gives the views the root folder, paths for the host, and one test that joins the program's modal
 * flag with Qt's popup and modal widgets.
 */
#include "views/ViewSupport.h"

#include <QApplication>

#include "foundation/Strings.h"
#include "settings/Property.h"
#include "ui/ModalMessageBox.h"

const std::u16string& RootFolder() { return Property::Instance().topDir; }

QString HostPath(std::u16string_view insidePath) {
  return QString::fromStdString(ToHostPath(insidePath));
}

bool InNestedInteraction() {
  return IsModalFlagSet() || QApplication::activePopupWidget() != nullptr ||
         QApplication::activeModalWidget() != nullptr;
}
