/*
 * Gives the program one shared entry point to the notes and forwards nearly all work to the
 * implementation that Init creates. Until Init has run there is no implementation, and the
 * forwarding calls fail through NotReady instead of following a null pointer. GetFolder works on
 * the location alone and needs no Init.
 */
#include "store/Repository.h"

#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "store/LocalFileRepository.h"
#include "store/NoteURI.h"
#include "store/URIOption.h"

Repository& Repository::Instance() {
  static Repository instance;
  return instance;
}

bool Repository::Init(std::u16string_view root, const RepositoryOptions& options,
                      PasswordManager* pm) {
  options_ = options;
  passwordManager_ = pm;
  std::u16string rootPath(root);
  StripTrailingBackslashes(rootPath);
  // The implementation gets the address of the options_ member, not of the caller's argument, so
  // the caller's object may go away after this call. The members are set before it is built.
  impl_ = std::make_unique<LocalFileRepository>(rootPath, &options_, this);
  return true;
}

bool Repository::IsEncrypted(const NoteURI& uri) {
  URIOption option(URIOption::kEncrypted);
  // A failed lookup also reads as not encrypted, so false alone does not prove that a note is
  // plain.
  return GetOption(uri, option) && option.encrypted;
}

bool Repository::GetFolder(const NoteURI& uri, NoteURI& folder) {
  if (!uri.IsValid()) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  // A note gives its containing folder; a folder or the top is returned as it is.
  if (uri.IsLeaf()) return uri.GetParent(folder);
  folder = uri;
  return true;
}

namespace {

bool NotReady() {
  // The error is set here so that a caller reporting GetLastError does not show a leftover from
  // some earlier call.
  SetLastError(ERROR_INVALID_FUNCTION);
  return false;
}

}  // namespace

bool Repository::Prepare() { return impl_ ? impl_->Prepare() : NotReady(); }

bool Repository::Update(const NoteURI& uri, std::u16string_view text, NoteURI& newUri,
                        std::u16string& headline) {
  return impl_ ? impl_->Update(uri, text, newUri, headline) : NotReady();
}

bool Repository::Delete(const NoteURI& uri, URIOption& option) {
  return impl_ ? impl_->Delete(uri, option) : NotReady();
}

bool Repository::Copy(const NoteURI& src, const NoteURI& destFolder, URIOption& option) {
  return impl_ ? impl_->Copy(src, destFolder, option) : NotReady();
}

bool Repository::Move(const NoteURI& src, const NoteURI& destFolder, URIOption& option) {
  return impl_ ? impl_->Move(src, destFolder, option) : NotReady();
}

bool Repository::Rename(const NoteURI& uri, std::u16string_view newName, URIOption& option) {
  return impl_ ? impl_->Rename(uri, newName, option) : NotReady();
}

bool Repository::GetHeadline(const NoteURI& uri, std::u16string& headline) {
  return impl_ ? impl_->GetHeadline(uri, headline) : NotReady();
}

bool Repository::GetOption(const NoteURI& uri, URIOption& option) {
  return impl_ ? impl_->GetOption(uri, option) : NotReady();
}

bool Repository::SetOption(const NoteURI& uri, URIOption& option) {
  return impl_ ? impl_->SetOption(uri, option) : NotReady();
}

bool Repository::GetPhysicalPath(const NoteURI& uri, std::u16string& path) {
  return impl_ ? impl_->GetPhysicalPath(uri, path) : NotReady();
}

bool Repository::RecoverLeftovers(const NoteURI& folder) {
  if (!impl_) return NotReady();
  std::u16string path;
  // The implementation's recovery takes a disk path, not a location, so the folder is translated
  // first; if that fails, no recovery is attempted.
  if (!impl_->GetPhysicalPath(folder, path)) return false;
  return impl_->RecoverLeftovers(path);
}
