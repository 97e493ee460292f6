// The single place through which notes and folders on disk are changed.
// One process-wide object (Repository::Instance()) holds the implementation
// for the repository "default" (a LocalFileRepository over the root folder).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/NonCopyable.h"
#include "store/RepositoryImpl.h"
#include "store/RepositoryOptions.h"

class NoteURI;
class PasswordManager;
struct URIOption;

class Repository : NonCopyable {
 public:
  static Repository& Instance();

  // Copies the options and sets up the implementation over `root` (no
  // trailing "\"). `pm` is the password manager used for encrypted notes;
  // it is borrowed. May be called again to start over (tests).
  [[nodiscard]] bool Init(std::u16string_view root, const RepositoryOptions& options,
                          PasswordManager* pm = nullptr);
  void SetPasswordManager(PasswordManager* pm) { passwordManager_ = pm; }
  PasswordManager* GetPasswordManager() const { return passwordManager_; }
  const RepositoryOptions& GetOptions() const { return options_; }
  bool IsReady() const { return impl_ != nullptr; }

  // GetOption with kEncrypted; the answer.
  bool IsEncrypted(const NoteURI& uri);
  // A note's parent folder, or the folder location itself.
  [[nodiscard]] bool GetFolder(const NoteURI& uri, NoteURI& folder);

  // Forwarded to the implementation (see RepositoryImpl). Without Init they
  // fail with ERROR_INVALID_FUNCTION.
  bool Prepare();
  [[nodiscard]] bool Update(const NoteURI& uri, std::u16string_view text, NoteURI& newUri,
                            std::u16string& headline);
  [[nodiscard]] bool Delete(const NoteURI& uri, URIOption& option);
  [[nodiscard]] bool Copy(const NoteURI& src, const NoteURI& destFolder, URIOption& option);
  [[nodiscard]] bool Move(const NoteURI& src, const NoteURI& destFolder, URIOption& option);
  [[nodiscard]] bool Rename(const NoteURI& uri, std::u16string_view newName, URIOption& option);
  [[nodiscard]] bool GetHeadline(const NoteURI& uri, std::u16string& headline);
  [[nodiscard]] bool GetOption(const NoteURI& uri, URIOption& option);
  [[nodiscard]] bool SetOption(const NoteURI& uri, URIOption& option);
  [[nodiscard]] bool GetPhysicalPath(const NoteURI& uri, std::u16string& path);
  // Finishes or offers back, as notes of their own, the files an
  // interrupted save or conversion left in a folder (RepositoryImpl); the
  // tree calls it before it lists a folder.
  bool RecoverLeftovers(const NoteURI& folder);

 private:
  std::unique_ptr<RepositoryImpl> impl_;
  RepositoryOptions options_;
  PasswordManager* passwordManager_ = nullptr;
};
