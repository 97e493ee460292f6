// The message file loader on arbitrary files: it either leaves every text as
// it was or replaces texts line by line, and every number 1..287 keeps a
// text afterwards.
#include "FuzzSupport.h"
#include "settings/MessageTable.h"

namespace {

std::string gHost;
std::u16string gPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gHost = fuzz::ScratchPath("NerloMsg.txt");
  gPath = FromHostPath(gHost);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WriteFileOrDie(gHost, data, size);
  MessageTable& table = MessageTable::Instance();
  table.Reset();
  const std::u16string before = std::u16string(table.Text(287));
  const bool applied = table.LoadFile(gPath);
  for (int number = 1; number <= MessageTable::kCount; ++number) {
    fuzz::Check(table.Get(number) != nullptr, "a message lost its text");
  }
  fuzz::Check(table.Get(0) == nullptr && table.Get(MessageTable::kCount + 1) == nullptr,
              "text outside the table");
  if (!applied) fuzz::Check(table.Text(287) == before, "a rejected file changed the table");
  return 0;
}
