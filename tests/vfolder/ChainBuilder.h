// Test helper: a definition whose chain is source(folder) -> stages... ->
// collector. The chain takes over the stages it is given; the name is left
// unset and the definition unsaved.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vfolder/VFCollector.h"
#include "vfolder/VFDefinition.h"
#include "vfolder/VFFolderSource.h"

inline VFDefinition MakeChainDefinition(std::u16string folder, bool includeEncrypted,
                                        std::vector<VFStream*> stages) {
  VFDefinition d;
  auto* source = new VFFolderSource;
  source->Init(std::move(folder), includeEncrypted);
  d.head.reset(source);
  VFStream* tail = source;
  for (VFStream* stage : stages) {
    tail->SetNext(stage);
    tail = stage;
  }
  d.collector = new VFCollector;
  d.collector->Init();
  tail->SetNext(d.collector);
  return d;
}
