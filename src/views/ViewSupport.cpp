#include "views/ViewSupport.h"

#include "foundation/Strings.h"
#include "settings/Property.h"

const std::u16string& RootFolder() { return Property::Instance().topDir; }

QString HostPath(std::u16string_view insidePath) {
  return QString::fromStdString(ToHostPath(insidePath));
}
