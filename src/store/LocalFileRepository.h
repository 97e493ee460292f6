// The repository "default": notes and folders in the folder tree under the
// root folder.
#pragma once

#include <string>
#include <string_view>

#include "foundation/SecureBuffer.h"
#include "store/RepositoryImpl.h"
#include "store/RepositoryOptions.h"

class MemoNote;
class PasswordManager;
class Repository;

class LocalFileRepository : public RepositoryImpl {
 public:
  // `root` without trailing "\"; `options` and `owner` are borrowed from the
  // process-wide Repository (the password manager is looked up there).
  LocalFileRepository(std::u16string_view root, const RepositoryOptions* options,
                      const Repository* owner);

  [[nodiscard]] bool Update(const NoteURI& uri, std::u16string_view text, NoteURI& newUri,
                            std::u16string& headline) override;
  [[nodiscard]] bool Delete(const NoteURI& uri, URIOption& option) override;
  [[nodiscard]] bool Copy(const NoteURI& src, const NoteURI& destFolder,
                          URIOption& option) override;
  [[nodiscard]] bool Move(const NoteURI& src, const NoteURI& destFolder,
                          URIOption& option) override;
  [[nodiscard]] bool Rename(const NoteURI& uri, std::u16string_view newName,
                            URIOption& option) override;
  [[nodiscard]] bool GetHeadline(const NoteURI& uri, std::u16string& headline) override;
  [[nodiscard]] bool GetOption(const NoteURI& uri, URIOption& option) override;
  [[nodiscard]] bool SetOption(const NoteURI& uri, URIOption& option) override;
  [[nodiscard]] bool GetPhysicalPath(const NoteURI& uri, std::u16string& path) override;

  const std::u16string& GetRoot() const { return root_; }
  PasswordManager* GetPasswordManager() const;

 private:
  // Converts one note to the wanted state; the new location and headline go
  // into `option`.
  bool EncryptNote(const NoteURI& uri, MemoNote& note, URIOption& option);
  bool DecryptNote(const NoteURI& uri, MemoNote& note, URIOption& option);
  bool ConvertFolder(const NoteURI& uri, bool encrypt);
  bool SaveInPlace(MemoNote& note, const std::u16string& fullPath, const SecureBytes& bytes);
  bool SaveWithRename(MemoNote& note, const std::u16string& oldFullPath, const SecureBytes& bytes,
                      const std::u16string& newHeadline, std::u16string& headline);

  std::u16string root_;
  const RepositoryOptions* options_;
  const Repository* owner_;
};
