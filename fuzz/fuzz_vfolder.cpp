// The "vfolder.xml" reader on arbitrary bytes. Every definition it delivers
// is saved again through VFManager::SaveAll and the written file must read
// back completely, with as many definitions.
#include <vector>

#include "FuzzSupport.h"
#include "vfolder/VFDefinition.h"
#include "vfolder/VFManager.h"
#include "vfolder/VFolderFileReader.h"

namespace {

std::string gHost;
std::u16string gPath;

// Keeps what the reader delivers for use after the load: the name is copied out of its view, the
// chain is moved in and the collector stays a plain pointer. Returning true accepts every
// definition.
class Collect : public VFDefinitionSink {
 public:
  std::vector<VFDefinition> definitions;
  bool OnDefinition(std::u16string_view name, bool saved, VFChainPtr head,
                    VFCollector* collector) override {
    VFDefinition definition;
    definition.name = std::u16string(name);
    definition.saved = saved;
    definition.head = std::move(head);
    definition.collector = collector;
    definitions.push_back(std::move(definition));
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gHost = fuzz::ScratchPath("vfolder.xml");
  gPath = FromHostPath(gHost);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Collect read;
  VFolderFileReader reader(nullptr);
  (void)reader.LoadBytes(std::string_view(reinterpret_cast<const char*>(data), size), read);
  // The load result is ignored, since arbitrary bytes may fail part way; definitions delivered up
  // to then are still tested.
  if (read.definitions.empty()) return 0;
  for (const VFDefinition& d : read.definitions) {
    fuzz::Check(d.head && d.collector && d.saved, "incomplete definition delivered");
  }

  // Without this, a file from an earlier input could be read back in place of a new one.
  std::remove(gHost.c_str());
  VFManager manager;
  fuzz::Check(manager.Init(nullptr), "VFManager::Init");
  manager.SetFilePathForTesting(gPath);
  // Taken before SaveAll receives the vector, so the comparison below does not depend on what that
  // call leaves in it.
  const std::size_t count = read.definitions.size();
  fuzz::Check(manager.SaveAll(read.definitions), "SaveAll");

  Collect again;
  VFolderFileReader second(nullptr);
  fuzz::Check(second.Load(gPath, again), "written file does not read");
  fuzz::Check(second.CompletedToEnd(), "written file stops early");
  // Compares the number only; names and chains may differ unnoticed.
  fuzz::Check(again.definitions.size() == count, "definitions lost through a save");
  return 0;
}
