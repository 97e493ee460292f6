// Test helper: a chain as a short text, stage by stage, for comparing what
// was built or read with what was expected.
#pragma once

#include <string>

#include "foundation/Strings.h"
#include "vfolder/VFAgeFilter.h"
#include "vfolder/VFCollector.h"
#include "vfolder/VFCountLimit.h"
#include "vfolder/VFFolderSource.h"
#include "vfolder/VFPatternFilter.h"
#include "vfolder/VFSorter.h"

// src(folder,enc) > grep(pattern,flags) > limit(n) > age(days,newer|older)
// > sort(kind) > end; a chain that does not end in a collector ends in "?".
inline std::string DescribeChain(const VFStream* stage) {
  std::string out;
  for (; stage; stage = stage->GetNext()) {
    if (!out.empty()) out += " > ";
    if (auto* s = dynamic_cast<const VFFolderSource*>(stage)) {
      out += "src(" + ToUtf8(s->GetFolder()) + (s->IsIncludeEncrypted() ? ",enc" : "") + ")";
    } else if (auto* g = dynamic_cast<const VFPatternFilter*>(stage)) {
      out += "grep(" + ToUtf8(g->GetPattern());
      if (g->IsCaseSensitive()) out += ",case";
      if (g->IsFileNameOnly()) out += ",name";
      if (g->IsInvert()) out += ",not";
      if (g->IsIncludeEncrypted()) out += ",enc";
      out += ")";
    } else if (auto* l = dynamic_cast<const VFCountLimit*>(stage)) {
      out += "limit(" + std::to_string(l->GetLimit()) + ")";
    } else if (auto* a = dynamic_cast<const VFAgeFilter*>(stage)) {
      out += "age(" + std::to_string(a->GetDays()) + (a->IsNewer() ? ",newer" : ",older") + ")";
    } else if (auto* o = dynamic_cast<const VFSorter*>(stage)) {
      out += "sort(" + std::to_string(o->GetKind()) + ")";
    } else if (dynamic_cast<const VFCollector*>(stage)) {
      out += "end";
      return out;
    }
  }
  return out + " > ?";
}
