#include "vfolder/VFPatternFilter.h"

#include <algorithm>
#include <new>
#include <thread>

#include "foundation/MessageBox.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "vfolder/VFStageDialogs.h"
#include "vfolder/VFXmlWriter.h"

bool VFPatternFilter::Init(std::u16string_view pattern, bool caseSensitive, bool includeEncrypted,
                           bool fileNameOnly, bool invert, PasswordManager* passwordManager) {
  // Compiled first, so that a pattern that is rejected leaves the stage as
  // it was (EditSettings relies on that).
  auto matcher = std::make_unique<SearchEngine>();
  matcher->Init(includeEncrypted, fileNameOnly, passwordManager);
  if (matcher_) matcher->SetCancelFlag(matcher_->CancelFlag());
  std::string errorText;
  if (!matcher->Prepare(pattern, caseSensitive, errorText)) return false;
  Drop();  // the pool searches with the old matcher
  matcher_ = std::move(matcher);
  pattern_.assign(pattern);
  caseSensitive_ = caseSensitive;
  fileNameOnly_ = fileNameOnly;
  invert_ = invert;
  passwordManager_ = passwordManager;
  return true;
}

VFPatternFilter::~VFPatternFilter() { Drop(); }

void VFPatternFilter::Drop() {
  // The pool first: its workers finish the note in hand and stop.
  pool_.reset();
  waiting_.clear();
}

bool VFPatternFilter::Reset() {
  // A run begins: notes come folder by folder from here to Finish; what a
  // failed run left in the pool goes.
  Drop();
  if (matcher_) {
    matcher_->EndNoteBatch();
    matcher_->BeginNoteBatch();
  }
  return VFStream::Reset();
}

bool VFPatternFilter::Finish() {
  while (!waiting_.empty()) {
    if (!TakeFront()) {
      Drop();
      if (matcher_) matcher_->EndNoteBatch();
      return false;
    }
  }
  Drop();
  if (matcher_) matcher_->EndNoteBatch();
  return VFStream::Finish();
}

bool VFPatternFilter::TakeFront() {
  NoteSearchPool::Answer answer = pool_->TakeFront();
  VFNoteItemPtr item = std::move(waiting_.front());
  waiting_.pop_front();
  item->note = std::move(answer.note);
  if (!answer.searched) {
    // Cancel came before the note was begun.
    SetLastError(ERROR_CANCELLED);
    return false;
  }
  switch (answer.result) {
    case kNoteMatched:
      return invert_ ? true : PassOn(item);
    case kNoteNotMatched:
      return invert_ ? PassOn(item) : true;
    case kNoteCancelled:
      SetLastError(ERROR_CANCELLED);
      return false;
    default:
      // A note that cannot be read (or decrypted), or that the search gave
      // up on, fails the whole run unless the owner of the run takes it.
      if (unsearchable_ && unsearchable_(*item->note, answer.error)) return true;
      SetLastError(answer.error);
      return false;
  }
}

bool VFPatternFilter::Accept(VFNoteItemPtr& item) {
  if (!item || !item->note || !matcher_) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  try {
    if (!pool_) {
      unsigned workers = workers_;
      if (workers == 0) {
        workers = std::clamp(std::thread::hardware_concurrency(), 1u, kDefaultWorkersAtMost);
      }
      pool_ = std::make_unique<NoteSearchPool>(*matcher_, workers);
    }
    // The note travels through the pool; its item waits here, in order.
    pool_->Push(std::move(item->note));
    waiting_.push_back(std::move(item));
  } catch (const std::bad_alloc&) {
    Drop();
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  // Answers at the head go on at once; a full read-ahead waits for one. The
  // read-ahead is deep (a stage runs to the end of its source, and a pending
  // note costs little): a worker held up in one note, as a busy machine
  // does, then does not hold up the others.
  const std::size_t window =
      pool_->Workers() ? std::max<std::size_t>(4096, 256 * std::size_t{pool_->Workers()}) : 0;
  while (!waiting_.empty() && (waiting_.size() > window || pool_->FrontReady())) {
    if (!TakeFront()) {
      Drop();
      return false;
    }
  }
  return true;
}

VFChainPtr VFPatternFilter::CopyStage() const {
  if (!matcher_) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  auto* stage = new VFPatternFilter;
  VFChainPtr copy(stage);
  stage->matcher_ = matcher_->Clone();
  if (!stage->matcher_) return nullptr;
  stage->pattern_ = pattern_;
  stage->caseSensitive_ = caseSensitive_;
  stage->fileNameOnly_ = fileNameOnly_;
  stage->invert_ = invert_;
  stage->passwordManager_ = passwordManager_;
  return copy;
}

bool VFPatternFilter::WriteOwnStartTag(DiskFile& file) const {
  return WriteXmlPieces(file, {u"<grep "}) && WriteXmlAttribute(file, u"pattern=", pattern_) &&
         WriteXmlPieces(file, {caseSensitive_ ? u" casesensitive='True'" : u"",
                               fileNameOnly_ ? u" filenameonly='True'" : u"",
                               invert_ ? u" not='True'" : u"", u">\n"});
}

bool VFPatternFilter::ConditionLabel(std::u16string& text) const {
  text = pattern_;
  return true;
}

bool VFPatternFilter::EditSettings(void* parent) {
  const VFStageDialogs& dialogs = GetVFStageDialogs();
  if (!dialogs.editPattern) return false;
  VFPatternSettings settings;
  settings.pattern = pattern_;
  settings.caseSensitive = caseSensitive_;
  // The stage keeps the flag only inside its matcher, so the dialog starts
  // with it cleared.
  settings.includeEncrypted = false;
  settings.fileNameOnly = fileNameOnly_;
  settings.invert = invert_;
  if (!dialogs.editPattern(parent, settings)) return false;
  if (!Init(settings.pattern, settings.caseSensitive, settings.includeEncrypted,
            settings.fileNameOnly, settings.invert, passwordManager_)) {
    ShowMessageBox(Msg(kMsgPatternFailed), u"Nerlo", MB_OK | MB_ICONWARNING);
    return false;
  }
  return true;
}
