// The keeper of the run's virtual folder definitions: those kept in memory
// (quick filters, and the ones the user chose not to save) and the reading
// and writing of "vfolder.xml" (beside the program, or in the user's
// configuration folder for an installed program).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/NonCopyable.h"
#include "vfolder/VFDefinition.h"

class PasswordManager;

class VFManager : NonCopyable {
 public:
  ~VFManager();

  // Counter 0, no definitions; the password manager goes to the pattern
  // stages made here and read from the file (borrowed).
  bool Init(PasswordManager* passwordManager);

  // "vfolder.xml" where VFolderFilePath finds it, unless a path was set.
  std::u16string FilePath() const;
  void SetFilePathForTesting(std::u16string path) { filePath_ = std::move(path); }

  // Message 84 followed by the counter, at least three digits: "Grep
  // result001", "Grep result002", ...
  std::u16string NextName();
  // A new unsaved definition: source over `folder`, pattern stage,
  // collector. nullptr when the pattern does not compile or memory runs out;
  // the counter then does not move. The record is valid until the list
  // changes (the next CreateFromSearch or SaveAll).
  VFDefinition* CreateFromSearch(std::u16string_view folder, std::u16string_view pattern,
                                 bool caseSensitive, bool includeEncrypted, bool fileNameOnly,
                                 bool invert);
  // The chain behind a search: a source over `folder`, one pattern stage
  // per pattern, in order (a note passes when every pattern matches it;
  // with `invert` when none does), and the collector, which goes to
  // `collector`. nullptr when there is no pattern, a pattern
  // does not compile or memory runs out. The quick filter's chain has one
  // pattern; the live filter's one per typed word.
  [[nodiscard]] static VFChainPtr MakeSearchChain(std::u16string_view folder,
                                                  std::span<const std::u16string> patterns,
                                                  bool caseSensitive, bool includeEncrypted,
                                                  bool fileNameOnly, bool invert,
                                                  PasswordManager* passwordManager,
                                                  VFCollector*& collector);
  // The file's definitions (fresh chains), then copies of the in-memory ones.
  // False only when a copy fails.
  bool Enumerate(VFDefinitionSink& sink);
  // Hands a copy of one definition to the sink; false when the copy fails.
  bool DeliverOne(const VFDefinition& definition, VFDefinitionSink& sink);
  // Writes the saved definitions to the file (through "vfolder.xml.tmp",
  // renamed over the old file) and moves the unsaved ones into the list,
  // which they replace. When the old file could not be read to its end, it
  // is kept as "vfolder.xml.bak" before it is replaced, since the
  // definitions after the fault never reached the dialog.
  [[nodiscard]] bool SaveAll(std::span<VFDefinition> definitions);

  const std::vector<VFDefinition>& Definitions() const { return definitions_; }
  std::uint32_t Counter() const { return counter_; }
  // The password manager given to Init (for pattern stages made elsewhere).
  PasswordManager* GetPasswordManager() const { return passwordManager_; }

 private:
  // DeliverOne that also tells the sink's answer.
  bool Deliver(const VFDefinition& definition, VFDefinitionSink& sink, bool& accepted);

  std::uint32_t counter_ = 0;
  std::vector<VFDefinition> definitions_;
  PasswordManager* passwordManager_ = nullptr;
  std::u16string filePath_;
};
