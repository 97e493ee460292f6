#include "views/ViewSupport.h"

#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"

int ShowMsg(int number, std::u16string_view caption, unsigned type) {
  DWORD code = GetLastError();
  int answer = ShowMessageBox(Msg(number), caption, type);
  SetLastError(code);
  return answer;
}

int ShowMsgCode(int number, DWORD code, std::u16string_view caption, unsigned type) {
  DWORD saved = GetLastError();
  int answer =
      ShowMessageBox(FormatW(Msg(number), {static_cast<unsigned long>(code)}), caption, type);
  SetLastError(saved);
  return answer;
}

const std::u16string& RootFolder() { return Property::Instance().topDir; }

QString HostPath(std::u16string_view insidePath) {
  return QString::fromStdString(ToHostPath(insidePath));
}
