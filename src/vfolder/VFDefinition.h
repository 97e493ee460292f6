// One virtual folder: a name and its filter chain.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "vfolder/VFCollector.h"
#include "vfolder/VFStream.h"

struct VFDefinition {
  // nullopt: not named yet (or emptied after its chain moved elsewhere). An
  // empty name is a name.
  std::optional<std::u16string> name;
  // True when the definition belongs in "vfolder.xml".
  bool saved = false;
  // The first stage (a VFFolderSource), owning the chain.
  VFChainPtr head;
  // The chain's last stage; not owned separately.
  VFCollector* collector = nullptr;
};

// A new record with a copy of the name, the same saved flag and a copy of
// the chain; nullptr when any part fails.
std::unique_ptr<VFDefinition> DuplicateDefinition(const VFDefinition& definition);
// Frees the name and destroys the chain.
void DestroyDefinition(VFDefinition& definition);

// Receives definitions as they are read or copied. The sink takes over the
// chain; the name is only lent for the call.
class VFDefinitionSink {
 public:
  virtual ~VFDefinitionSink() = default;
  virtual bool OnDefinition(std::u16string_view name, bool saved, VFChainPtr head,
                            VFCollector* collector) = 0;
};
