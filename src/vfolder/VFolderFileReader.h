// Reads "vfolder.xml" with Expat and hands each complete virtual folder to a
// sink, in document order, as the parse reaches the element's end. The
// first error (not well-formed, unknown element, element in a wrong place,
// missing or bad required attribute) ends the useful part of the reading:
// what was delivered before it stays delivered, nothing after it comes.
#pragma once

#include <string_view>

class PasswordManager;
class VFDefinitionSink;

class VFolderFileReader {
 public:
  // `passwordManager` goes to every pattern stage read (borrowed).
  explicit VFolderFileReader(PasswordManager* passwordManager)
      : passwordManager_(passwordManager) {}

  // False when the file cannot be opened or read, or is not well-formed
  // XML. A rejected element is no failure of Load: it ends the reading
  // silently, and CompletedToEnd() tells it.
  [[nodiscard]] bool Load(std::u16string_view path, VFDefinitionSink& sink);
  // Loads from bytes in hand (the file's whole content).
  [[nodiscard]] bool LoadBytes(std::string_view bytes, VFDefinitionSink& sink);

  // True when the last Load read the whole file without a parse error and
  // without a rejected element or a stage that could not be made: every
  // definition in the file then reached the sink.
  bool CompletedToEnd() const { return completed_; }

 private:
  PasswordManager* passwordManager_;
  bool completed_ = false;
};
