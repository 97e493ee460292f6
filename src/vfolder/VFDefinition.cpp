/*
 * Deep-copies a definition together with its chain, or empties one in place.
 */
#include "vfolder/VFDefinition.h"

#include "platform/Win32.h"

std::unique_ptr<VFDefinition> DuplicateDefinition(const VFDefinition& definition) {
  if (!definition.head) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  auto copy = std::make_unique<VFDefinition>();
  copy->name = definition.name;
  copy->saved = definition.saved;
  // Duplicate also sets copy->collector, which must point into the new chain.
  copy->head = definition.head->Duplicate(copy->collector);
  if (!copy->head) return nullptr;
  return copy;
}

void DestroyDefinition(VFDefinition& definition) {
  definition.name.reset();
  definition.head.reset();
  // It pointed into the chain just released.
  definition.collector = nullptr;
}
