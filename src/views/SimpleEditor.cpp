#include "views/SimpleEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "search/SearchEngine.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "store/NoteURI.h"
#include "ui/CommandIds.h"
#include "ui/MenuBar.h"
#include "ui/ModalMessageBox.h"
#include "foundation/DateStamp.h"
#include "ui/PopupMenu.h"
#include "views/MemoManager.h"
#include "views/SecretClipboard.h"
#include "views/ViewHost.h"
#include "views/ViewSupport.h"

namespace {

// Program text (CR LF) to the widget's (LF).
QString ToWidgetText(std::u16string_view text) {
  QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  QChar* to = out.data();
  qsizetype k = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    to[k++] = QChar(text[i]);
  }
  out.truncate(k);
  return out;
}

// The characters the widget gives back as a line break.
bool IsWidgetBreak(QChar c) {
  return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n';
}

// Tells whether the document made from a text gives it back unchanged
// without looking, the text fed in pieces: line ends all CR LF (all LF when
// `lineFeeds`), no lone CR, and printable characters only (tab, the
// no-break space and properly paired surrogates included). Other controls,
// U+2028 and U+2029, the noncharacters the document uses for frames and
// U+FFFC-U+FFFF are left to the comparison with the document itself.
class PlainCheck {
 public:
  explicit PlainCheck(bool lineFeeds) : lineFeeds_(lineFeeds) {}

  void Feed(std::u16string_view text) {
    for (std::size_t i = 0; plain_ && i < text.size(); ++i) {
      const char16_t c = text[i];
      const char16_t before = previous_;
      previous_ = c;
      if (before == u'\r' && c != u'\n') plain_ = false;
      if (before >= 0xD800 && before <= 0xDBFF) {
        // A high surrogate needs the low one after it.
        if (c < 0xDC00 || c > 0xDFFF) plain_ = false;
        previous_ = 0;
        continue;
      }
      if (c >= 0x20 && c < 0x7F) continue;
      if (c == u'\n') {
        if (!lineFeeds_ && before != u'\r') plain_ = false;
      } else if (c == u'\r') {
        if (lineFeeds_) plain_ = false;
      } else if (c == u'\t') {
      } else if (c < 0xA0) {
        plain_ = false;
      } else if (c >= 0xD800 && c <= 0xDBFF) {
      } else if ((c >= 0xDC00 && c <= 0xDFFF) || c == 0x2028 || c == 0x2029 ||
                 (c >= 0xFDD0 && c <= 0xFDEF) || c >= 0xFFFC) {
        plain_ = false;
      }
    }
  }
  // True when all that was fed is plain; a CR or a high surrogate at the
  // very end is not.
  [[nodiscard]] bool Plain() const {
    return plain_ && previous_ != u'\r' && !(previous_ >= 0xD800 && previous_ <= 0xDBFF);
  }

 private:
  bool lineFeeds_;
  bool plain_ = true;
  char16_t previous_ = 0;
};

bool IsPlainText(std::u16string_view text, bool lineFeeds) {
  PlainCheck check(lineFeeds);
  check.Feed(text);
  return check.Plain();
}

// Characters that make a line's direction, or the lines after it, depend on
// the paragraph it is in: right-to-left letters and the directional marks,
// embeddings and isolates. A line holding one keeps a block of its own.
bool ShapesDirection(char16_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFC) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
         // High surrogates of the right-to-left scripts of the other planes.
         c == 0xD802 || c == 0xD803 || c == 0xD83A || c == 0xD83B;
}

// Lines go into the document kLinesPerBlock to a block, joined inside a
// block by line separators (U+2028), which the widget shows, moves over and
// edits as line breaks and which count one position, as a block's end does.
// A block and its text fragments cost the document about 3 us and 300
// bytes, so a block per line made a long note slow to open and large.
// The widget lays a block out whole when it comes into view; a few dozen
// lines keep that small.
constexpr int kLinesPerBlock = 32;

// Puts program text into the window's document, fed in pieces of any size
// and written in pieces of at most kLoadPiece characters: the note is never
// copied whole into the widget's form beside the document, and the
// whole-document format pass of setPlainText is left out (every piece goes
// in with the format of the empty document). Line ends become line
// separators or block ends as told above; whether the end before a line
// may be a separator waits until that line is seen to hold no character
// that shapes its direction (or until kLoadPiece of its characters were
// seen without one). Each block's count of lines is set before the
// document tells its layout about the new text, so that the scroll range
// counts every line from the start (a block not yet laid out would count
// as one line), and is kept as the block's user state for the window to
// set again after a relayout. Nothing is recorded for undo; the document is
// left unmodified.
constexpr std::size_t kLoadPiece = 64 * 1024;

class DocumentFiller {
 public:
  explicit DocumentFiller(EditWindow* edit)
      : edit_(edit), doc_(edit->document()), cursor_(doc_), undo_(doc_->isUndoRedoEnabled()) {
    edit_->SetLoading(true);
    doc_->setUndoRedoEnabled(false);
    cursor_.beginEditBlock();
    piece_.resize(static_cast<qsizetype>(kLoadPiece));
    held_.reserve(kLoadPiece);
  }
  DocumentFiller(const DocumentFiller&) = delete;
  DocumentFiller& operator=(const DocumentFiller&) = delete;
  ~DocumentFiller() { Finish(); }

  void Feed(std::u16string_view text) {
    for (const char16_t c : text) {
      if (crPending_) {
        // CR LF is one line end, written as the LF; a lone CR is one.
        crPending_ = false;
        if (c == u'\n') {
          LineEnd(u'\n');
          continue;
        }
        LineEnd(u'\r');
      }
      if (c == u'\r') {
        crPending_ = true;
      } else if (c == u'\n' || c == 0x2029) {
        LineEnd(c);
      } else {
        LineCharacter(c);
      }
    }
  }

  void Finish() {
    if (finished_) return;
    finished_ = true;
    if (crPending_) LineEnd(u'\r');
    // A line end at the very end of the text leaves an empty last line.
    if (deciding_) Decide();
    if (k_ > 0) cursor_.insertText(QString(piece_.constData(), k_));
    piece_.fill(QChar(0));
    WipeString(held_);
    // The layout hears of the new text when the edit block ends and counts
    // a block it has no count for as one line; a count set now is kept.
    QTextBlock block = doc_->begin();
    for (std::size_t b = 0; b < blockLines_.size() && block.isValid();
         ++b, block = block.next()) {
      block.setLineCount(blockLines_[b]);
      block.setUserState(blockLines_[b]);
    }
    cursor_.endEditBlock();
    edit_->SetLoading(false);
    doc_->setUndoRedoEnabled(undo_);
    doc_->setModified(false);
  }

 private:
  void Put(char16_t c) {
    if (k_ == piece_.size()) {
      cursor_.insertText(piece_);
      k_ = 0;
    }
    piece_.data()[k_++] = QChar(c);
  }
  void PutContent(char16_t c) {
    // A line separator of the note's own is a line of its block too.
    if (c == QChar::LineSeparator) ++blockLines_.back();
    Put(c);
  }
  void LineCharacter(char16_t c) {
    const bool shapes = ShapesDirection(c);
    lineAlone_ = lineAlone_ || shapes;
    if (!deciding_) {
      PutContent(c);
      return;
    }
    held_.push_back(c);
    if (shapes || held_.size() >= kLoadPiece) Decide();
  }
  void LineEnd(char16_t end) {
    if (deciding_) Decide();
    pendingEnd_ = end;
    previousAlone_ = lineAlone_;
    lineAlone_ = false;
    deciding_ = true;
  }
  // Writes the end before the line now being read, then what was held of
  // that line. A paragraph separator stays a block end, as does the end
  // beside a line that keeps a block of its own and every
  // kLinesPerBlock-th.
  void Decide() {
    const bool join = pendingEnd_ != 0x2029 && !lineAlone_ && !previousAlone_ &&
                      joined_ + 1 < kLinesPerBlock;
    if (join) {
      Put(QChar::LineSeparator);
      ++joined_;
      ++blockLines_.back();
    } else {
      Put(pendingEnd_);
      joined_ = 0;
      blockLines_.push_back(1);
    }
    for (const char16_t c : held_) PutContent(c);
    std::fill(held_.begin(), held_.end(), u'\0');
    held_.clear();
    deciding_ = false;
  }

  EditWindow* edit_;
  QTextDocument* doc_;
  QTextCursor cursor_;
  bool undo_;
  bool finished_ = false;
  QString piece_;
  qsizetype k_ = 0;
  // Lines of each block, the first block being the empty document's own.
  std::vector<int> blockLines_{1};
  int joined_ = 0;              // line ends joined into the current block
  bool previousAlone_ = false;  // the line before keeps a block of its own
  bool lineAlone_ = false;      // the line being read keeps a block of its own
  bool crPending_ = false;      // a CR was read; an LF may follow
  bool deciding_ = false;       // the end before this line is not yet written
  char16_t pendingEnd_ = 0;
  std::u16string held_;         // the line's characters while deciding
};

void LoadDocument(EditWindow* edit, std::u16string_view text) {
  DocumentFiller filler(edit);
  filler.Feed(text);
  filler.Finish();
}

// Drops a copy of a text. A copy of its own is overwritten first; one that
// still shares its characters with a document is left as it is, since
// writing through it would change the text shown (the document's storage is
// let go through WipeWindow).
void DropCopy(QString& s) {
  if (s.isDetached()) s.fill(QChar(0));
  s.clear();
}

// Whether the text fed in pieces is what WidgetText would give back: the
// document's raw text with each line break as CR LF (LF alone for a note
// with LF line ends), compared as the text comes, without a second copy of
// the whole text.
class DocumentComparison {
 public:
  DocumentComparison(const QPlainTextEdit* edit, bool lineFeeds)
      : raw_(edit->document()->toRawText()), lineFeeds_(lineFeeds) {}
  DocumentComparison(const DocumentComparison&) = delete;
  DocumentComparison& operator=(const DocumentComparison&) = delete;
  ~DocumentComparison() { DropCopy(raw_); }

  void Feed(std::u16string_view text) {
    for (std::size_t i = 0; same_ && i < text.size(); ++i) {
      const char16_t c = text[i];
      if (lineFeedNext_) {
        lineFeedNext_ = false;
        same_ = c == u'\n';
      } else if (at_ >= raw_.size()) {
        same_ = false;
      } else if (const QChar r = raw_[at_++]; IsWidgetBreak(r)) {
        same_ = c == (lineFeeds_ ? u'\n' : u'\r');
        lineFeedNext_ = !lineFeeds_;
      } else {
        same_ = c == r.unicode();
      }
    }
  }
  [[nodiscard]] bool Same() const { return same_ && !lineFeedNext_ && at_ == raw_.size(); }

 private:
  QString raw_;
  bool lineFeeds_;
  bool same_ = true;
  bool lineFeedNext_ = false;
  qsizetype at_ = 0;
};

// UTF-8 bytes decoded in pieces of about kLoadPiece bytes, each cut after an
// ASCII byte: no sequence is cut, so the pieces decode to exactly what the
// whole would (a byte that does not decode is carried the same either way).
template <typename Take>
void ForEachUtf8Piece(std::string_view bytes, Take&& take) {
  SecureText piece;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t j = std::min(bytes.size(), i + kLoadPiece);
    while (j < bytes.size() && static_cast<unsigned char>(bytes[j - 1]) >= 0x80) ++j;
    if (!ConvertToWide(bytes.substr(i, j - i), piece)) piece.clear();
    take(piece.view());
    i = j;
  }
}

// A text with line feeds and no CR LF, told from its UTF-8 bytes (the line
// ends are single bytes that no other character uses).
bool BytesUseLineFeeds(std::string_view bytes) {
  return bytes.find('\n') != std::string_view::npos &&
         bytes.find("\r\n") == std::string_view::npos;
}

// The document's raw text with CR LF between lines, or LF alone for a note
// that came with LF line ends. The raw text keeps every character as typed
// (toPlainText would turn no-break spaces into spaces).
void WidgetText(const QPlainTextEdit* edit, SecureText& out, bool lineFeeds) {
  // Block by block, counted first and then written once into a buffer of
  // its size: the document's whole raw text is never copied beside it.
  const QTextDocument* doc = edit->document();
  const std::size_t breakLength = lineFeeds ? 1 : 2;
  std::size_t size = 0;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    QString s = block.text();
    for (QChar c : std::as_const(s)) size += IsWidgetBreak(c) ? breakLength : 1;
    if (block.next().isValid()) size += breakLength;
    DropCopy(s);
  }
  out.resize(size);
  std::size_t k = 0;
  auto lineBreak = [&] {
    if (!lineFeeds) out[k++] = u'\r';
    out[k++] = u'\n';
  };
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    QString s = block.text();
    for (QChar c : std::as_const(s)) {
      if (IsWidgetBreak(c)) {
        lineBreak();
      } else {
        out[k++] = c.unicode();
      }
    }
    if (block.next().isValid()) lineBreak();
    DropCopy(s);
  }
}

// Line separators in the first `length` characters of a block.
int SeparatorsIn(const QTextBlock& block, int length) {
  const QString s = block.text();
  return static_cast<int>(std::count(s.cbegin(), s.cbegin() + std::min<qsizetype>(length, s.size()),
                                     QChar(QChar::LineSeparator)));
}

// A widget position counted with the text's line breaks (CR LF as two):
// every block end and line separator before it is one character more.
int ToProgramIndex(const QPlainTextEdit* edit, int position, bool lineFeeds) {
  if (lineFeeds) return position;
  const QTextBlock at = edit->document()->findBlock(position);
  if (!at.isValid()) return position;
  int breaks = at.blockNumber() + SeparatorsIn(at, position - at.position());
  for (QTextBlock block = edit->document()->begin(); block.isValid() && block != at;
       block = block.next()) {
    breaks += SeparatorsIn(block, block.length());
  }
  return position + breaks;
}

// A program index (CR LF counted as two, LF as one) to a widget position,
// clamped to the text; an index between the CR and the LF of a line end is
// the end of that line.
int ToWidgetIndex(const QPlainTextEdit* edit, int index, bool lineFeeds) {
  const int extra = lineFeeds ? 0 : 1;  // program characters a break has beyond one
  QTextDocument* doc = edit->document();
  // A damaged view-state file can hold a negative position: start of text.
  if (index <= 0) return 0;
  int remaining = index;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    const int length = block.length() - 1;  // without the block end
    const int separators = extra ? SeparatorsIn(block, length) : 0;
    if (remaining > length + separators * extra) {
      remaining -= length + separators * extra + 1 + extra;
      if (remaining < 0) return block.position() + length;
      continue;
    }
    // Inside this block: walk it, a separator taking 1 + extra.
    const QString s = block.text();
    for (int i = 0; i < length; ++i) {
      if (remaining <= 0) return block.position() + i;
      if (s[i] == QChar::LineSeparator) {
        remaining -= 1 + extra;
        if (remaining < 0) return block.position() + i;
      } else {
        --remaining;
      }
    }
    return block.position() + length;
  }
  return doc->characterCount() - 1;
}

}  // namespace

// ---------------------------------------------------------------- EditWindow

EditWindow::EditWindow(SimpleEditor* editor, bool wrap, QWidget* parent)
    : QPlainTextEdit(parent), editor_(editor) {
  setObjectName(wrap ? QStringLiteral("c101") : QStringLiteral("c105"));
  setAccessibleName(ToQ(Msg(kMsgEditorName)));
  setAccessibleDescription(ToQ(Msg(kMsgEditorDescription)));
  setProperty("windowClass", QStringLiteral("NerloSimpleEditor"));
  setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  connect(document(), &QTextDocument::modificationChanged, this, [this](bool) {
    if (editor_->ActiveWindow() == this) editor_->NotifyStatus();
  });
  connect(document(), &QTextDocument::contentsChange, this,
          [this](int from, int, int added) { CountLines(from, added); });
}

void EditWindow::CountLines(int from, int added) {
  if (loading_) return;
  QTextDocument* doc = document();
  const QTextBlock last = doc->findBlock(from + added);
  for (QTextBlock block = doc->findBlock(from); block.isValid(); block = block.next()) {
    const QString s = block.text();
    const int separators =
        static_cast<int>(std::count(s.cbegin(), s.cend(), QChar(QChar::LineSeparator)));
    block.setUserState(1 + separators);
    if (block == last) break;
  }
}

bool EditWindow::SplitDirectionBlocks(const QString& text) {
  if (!std::any_of(text.cbegin(), text.cend(), [](QChar c) { return ShapesDirection(c.unicode()); }))
    return false;
  QTextDocument* doc = document();
  const QTextCursor was = textCursor();
  // What lies between the selection's first and last block goes; the text
  // goes into what is left of those two.
  std::vector<int> separators;
  const QTextBlock first = doc->findBlock(was.selectionStart());
  const QTextBlock last = doc->findBlock(was.selectionEnd());
  std::vector<QTextBlock> blocks{first};
  if (last != first) blocks.push_back(last);
  for (const QTextBlock& block : blocks) {
    if (!block.isValid()) continue;
    const QString s = block.text();
    for (int i = 0; i < s.size(); ++i) {
      if (s[i] == QChar::LineSeparator) separators.push_back(block.position() + i);
    }
  }
  if (separators.empty()) return false;
  // A block end in place of each line separator: positions stay as they
  // are, and so do the caret and the selection.
  const int anchor = was.anchor();
  const int position = was.position();
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  for (const int at : separators) {
    cursor.setPosition(at);
    cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
    cursor.insertBlock();
  }
  cursor.endEditBlock();
  QTextCursor back(doc);
  back.setPosition(anchor);
  back.setPosition(position, QTextCursor::KeepAnchor);
  setTextCursor(back);
  return true;
}

void EditWindow::RestoreLineCounts() {
  QTextDocument* doc = document();
  bool changed = false;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    // A block laid out has at least as many lines as it has hard lines.
    if (block.userState() > 1 && block.lineCount() < block.userState()) {
      block.setLineCount(block.userState());
      changed = true;
    }
  }
  if (changed) {
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    emit layout->documentSizeChanged(layout->documentSize());
  }
}

void EditWindow::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  RestoreLineCounts();
}

void EditWindow::showEvent(QShowEvent* event) {
  QPlainTextEdit::showEvent(event);
  RestoreLineCounts();
}

void EditWindow::LineAt(int position, int& start, int& end) const {
  const QTextBlock block = document()->findBlock(position);
  start = end = position;
  if (!block.isValid()) return;
  const QString s = block.text();
  const int at = std::clamp(position - block.position(), 0, static_cast<int>(s.size()));
  int from = at;
  while (from > 0 && s[from - 1] != QChar::LineSeparator) --from;
  int to = at;
  while (to < s.size() && s[to] != QChar::LineSeparator) ++to;
  start = block.position() + from;
  end = block.position() + to;
}

void EditWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseDoubleClickEvent(event);
  doubleClicked_.start();
  doubleClickAt_ = event->position().toPoint();
}

void EditWindow::mouseMoveEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseMoveEvent(event);
  if (!selectingLines_ || !(event->buttons() & Qt::LeftButton)) return;
  int start = 0;
  int end = 0;
  LineAt(cursorForPosition(event->position().toPoint()).position(), start, end);
  QTextCursor cursor = textCursor();
  if (start < lineStart_) {
    cursor.setPosition(lineEnd_);
    cursor.setPosition(start, QTextCursor::KeepAnchor);
  } else {
    cursor.setPosition(lineStart_);
    cursor.setPosition(std::max(end, lineEnd_), QTextCursor::KeepAnchor);
  }
  setTextCursor(cursor);
}

void EditWindow::mouseReleaseEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) selectingLines_ = false;
}

void EditWindow::keyPressEvent(QKeyEvent* event) {
  // Tab is typed into the note; Ctrl+Tab and Ctrl+Shift+Tab leave the text
  // for the next or previous control, as in other text areas.
  if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
      (event->modifiers() & Qt::ControlModifier)) {
    const bool back =
        event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    // The text area's own focusNextPrevChild refuses while Tab is typed.
    QWidget::focusNextPrevChild(!back);
    return;
  }
  if (editor_->FilterKey(this, event)) {
    editor_->NotifyStatus();
    return;
  }
  if (MoveByWord(event)) {
    editor_->NotifyStatus();
    return;
  }
  // Typing right-to-left text into joined lines: the lines get blocks of
  // their own first (a step of its own for undo, which changes no text).
  if (textInteractionFlags() & Qt::TextEditable) SplitDirectionBlocks(event->text());
  QPlainTextEdit::keyPressEvent(event);
  editor_->NotifyStatus();
}

bool EditWindow::MoveByWord(QKeyEvent* event) {
  const bool next = event->matches(QKeySequence::MoveToNextWord) ||
                    event->matches(QKeySequence::SelectNextWord) ||
                    event->matches(QKeySequence::DeleteEndOfWord);
  const bool previous = event->matches(QKeySequence::MoveToPreviousWord) ||
                        event->matches(QKeySequence::SelectPreviousWord) ||
                        event->matches(QKeySequence::DeleteStartOfWord);
  QTextCursor cursor = textCursor();
  // Joined lines are left to right (a line that shapes its direction has a
  // block of its own); a deletion of a selection removes just the selection.
  if ((!next && !previous) || cursor.block().textDirection() != Qt::LeftToRight) return false;
  const bool deletes = event->matches(QKeySequence::DeleteEndOfWord) ||
                       event->matches(QKeySequence::DeleteStartOfWord);
  if (deletes && (cursor.hasSelection() || isReadOnly())) return false;
  // The edit control's word step takes a line separator for a space and
  // runs on into the next line; at a block end it stops. The step stops at
  // a line end inside a block as it does at a block's end: a step from the
  // line end goes to the next line's start (and back from a line start to
  // the end of the line before), any other step ends at the line end.
  const int from = cursor.position();
  QTextCursor probe = cursor;
  probe.movePosition(next ? QTextCursor::NextWord : QTextCursor::PreviousWord);
  const int to = probe.position();
  const QTextBlock block = cursor.block();
  if (probe.block() != block) return false;
  const QString s = block.text();
  const int base = block.position();
  int target = to;
  if (next) {
    for (int i = from - base; i < to - base; ++i) {
      if (s[i] == QChar::LineSeparator) {
        target = base + i == from ? from + 1 : base + i;
        break;
      }
    }
  } else {
    for (int i = from - base - 1; i >= to - base; --i) {
      if (s[i] == QChar::LineSeparator) {
        target = base + i + 1 == from ? base + i : base + i + 1;
        break;
      }
    }
  }
  if (target == to) return false;
  if (deletes) {
    cursor.setPosition(target, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  } else {
    const bool select = event->matches(QKeySequence::SelectNextWord) ||
                        event->matches(QKeySequence::SelectPreviousWord);
    cursor.setPosition(target, select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
  }
  setTextCursor(cursor);
  return true;
}

void EditWindow::keyReleaseEvent(QKeyEvent* event) { QPlainTextEdit::keyReleaseEvent(event); }

void EditWindow::focusInEvent(QFocusEvent* event) {
  editor_->OnGetFocus();
  QPlainTextEdit::focusInEvent(event);
}

void EditWindow::mousePressEvent(QMouseEvent* event) {
  editor_->NotifyTouched(true);
  const bool third = event->button() == Qt::LeftButton && doubleClicked_.isValid() &&
                     doubleClicked_.elapsed() < QApplication::doubleClickInterval() &&
                     (event->position().toPoint() - doubleClickAt_).manhattanLength() <
                         QApplication::startDragDistance();
  doubleClicked_.invalidate();
  // Taken before the edit control scrolls to the selection it makes.
  const int clicked = third ? cursorForPosition(event->position().toPoint()).position() : 0;
  QPlainTextEdit::mousePressEvent(event);
  // The edit control selects the whole block on a third click; a block can
  // hold several lines, and the line clicked is what is meant.
  if (third) {
    LineAt(clicked, lineStart_, lineEnd_);
    QTextCursor cursor = textCursor();
    cursor.setPosition(lineStart_);
    cursor.setPosition(lineEnd_, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    selectingLines_ = true;
  }
  editor_->NotifyStatus();
}

void EditWindow::contextMenuEvent(QContextMenuEvent* event) {
  // A held pen puts the caret where it is, as a tap does, so that a date
  // stamp chosen from the menu lands there. Held on the selection, the
  // selection stays for Cut and Copy.
  if (event->reason() == QContextMenuEvent::Mouse) {
    const QTextCursor at = cursorForPosition(event->pos());
    const QTextCursor current = textCursor();
    if (at.position() < current.selectionStart() || at.position() > current.selectionEnd()) {
      setTextCursor(at);
    }
  }
  editor_->ShowContextMenu(this, event->globalPos());
  event->accept();
}

QMimeData* EditWindow::createMimeDataFromSelection() const {
  QMimeData* mime = QPlainTextEdit::createMimeDataFromSelection();
  if (mime && editor_->ShowsEncryptedNote()) SecretClipboard::Instance().Offer(mime);
  return mime;
}

void EditWindow::inputMethodEvent(QInputMethodEvent* event) {
  // Text composed by an input method goes in as typed text does.
  if (textInteractionFlags() & Qt::TextEditable) SplitDirectionBlocks(event->commitString());
  QPlainTextEdit::inputMethodEvent(event);
}

void EditWindow::insertFromMimeData(const QMimeData* source) {
  // Paste and drop change the text: refused while read-only.
  if (editor_->IsReadOnly()) return;
  if (source && source->hasText()) SplitDirectionBlocks(source->text());
  QPlainTextEdit::insertFromMimeData(source);
}

// ---------------------------------------------------------------- SimpleEditor

SimpleEditor::SimpleEditor(QObject* parent) : QObject(parent) {}

SimpleEditor::~SimpleEditor() {
  for (EditWindow* window : {wrapWindow_.data(), noWrapWindow_.data()}) WipeWindow(window);
}

void SimpleEditor::WipeWindow(EditWindow* window) {
  if (!window) return;
  QTextDocument* doc = window->document();
  const bool undo = doc->isUndoRedoEnabled();
  // Switching undo off drops both stacks with the text of every edit they
  // hold, and the emptying below records nothing. (setPlainText and clear()
  // free the document's text buffer without overwriting it; the program
  // hands every freed block back wiped, see FreedMemoryScrub.cpp.)
  doc->setUndoRedoEnabled(false);
  window->setPlainText(QString());
  doc->setUndoRedoEnabled(undo);
}

bool SimpleEditor::ShowsEncryptedNote() const {
  NoteURI uri;
  return GetLocation() && uri.Init(GetLocation()) && uri.IsEncrypted();
}

bool SimpleEditor::Create(QWidget* parent, const QFont* font) {
  wrapWindow_ = new EditWindow(this, true, parent);
  noWrapWindow_ = new EditWindow(this, false, parent);
  wrapWindow_->hide();
  noWrapWindow_->hide();
  active_ = wrapWindow_;
  if (font) SetFont(*font);
  SetTabstop();
  return true;
}

void SimpleEditor::ApplyTabstop(EditWindow* window) {
  if (!window) return;
  const int stops = Property::Instance().tabstop > 0 ? Property::Instance().tabstop : 8;
  window->setTabStopDistance(QFontMetricsF(window->font()).averageCharWidth() * stops);
}

void SimpleEditor::SetTabstop() {
  ApplyTabstop(wrapWindow_);
  ApplyTabstop(noWrapWindow_);
}

bool SimpleEditor::SetFolding(bool wrap) {
  (void)wrap;
  if (!active_) return false;
  EditWindow* other = active_ == wrapWindow_ ? noWrapWindow_ : wrapWindow_;
  const bool modified = active_->document()->isModified();
  const QTextCursor was = active_->textCursor();
  // The raw text keeps characters that toPlainText would change.
  {
    SecureText text;
    WidgetText(active_, text, lineFeeds_);
    WipeWindow(other);
    LoadDocument(other, text.view());
  }
  other->document()->setModified(modified);
  // The other window holds the same positions: the caret and the selection
  // stay where they were (filling the document left its caret at the end).
  {
    QTextCursor cursor = other->textCursor();
    const int last = other->document()->characterCount() - 1;
    cursor.setPosition(std::clamp(was.anchor(), 0, last));
    cursor.setPosition(std::clamp(was.position(), 0, last), QTextCursor::KeepAnchor);
    other->setTextCursor(cursor);
  }
  EditWindow* old = active_;
  active_ = other;
  if (visible_) {
    old->hide();
    active_->show();
  }
  WipeWindow(old);
  active_->ensureCursorVisible();
  // The first layout of the shown window may come later.
  QTimer::singleShot(0, active_, [w = active_] { w->ensureCursorVisible(); });
  NotifyStatus();
  return true;
}

void SimpleEditor::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  // A read-only note keeps its caret and selection but takes no drops and
  // gives its text to a drag only as a copy: a drag that moved text would
  // take it out of the note.
  const Qt::TextInteractionFlags flags =
      readOnly ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
               : Qt::TextEditorInteraction;
  for (EditWindow* window : {wrapWindow_, noWrapWindow_}) {
    if (window) window->setTextInteractionFlags(flags);
  }
  if (callback_) callback_->OnReadOnlyChange(this);
}

void SimpleEditor::NotifyStatus() {
  if (callback_) callback_->OnEditorModified(this);
}

void SimpleEditor::NotifyTouched(bool touched) {
  if (callback_) callback_->SetEditorSearchRestart(touched);
}

void SimpleEditor::Show(bool show) {
  if (!active_) return;
  if (!show && QWidget::mouseGrabber() == active_) active_->releaseMouse();
  active_->setVisible(show);
  EditWindow* other = active_ == wrapWindow_ ? noWrapWindow_ : wrapWindow_;
  other->hide();
  visible_ = show;
  active_->update();
}

void SimpleEditor::SetFocus() {
  if (active_) active_->setFocus();
}

void SimpleEditor::SetFont(const QFont& font) {
  if (wrapWindow_) wrapWindow_->setFont(font);
  if (noWrapWindow_) noWrapWindow_->setFont(font);
  SetTabstop();
}

void SimpleEditor::MoveWindow(int x, int y, int width, int height) {
  if (wrapWindow_) wrapWindow_->setGeometry(x, y, width, height);
  if (noWrapWindow_) noWrapWindow_->setGeometry(x, y, width, height);
}

bool SimpleEditor::OnCommand(int command) {
  if (!active_) return false;
  switch (command) {
    case kCmdAction:
      if (memoManager_ && memoManager_->Host()) memoManager_->Host()->PostCommand(kCmdReturnList);
      return true;
    case kCmdCopy:
      active_->copy();
      return true;
    case kCmdPaste:
      if (!readOnly_) active_->paste();
      NotifyStatus();
      return true;
    case kCmdCut:
      if (!readOnly_) active_->cut();
      NotifyStatus();
      return true;
    case kCmdUndo:
      if (!readOnly_) active_->undo();
      NotifyStatus();
      return true;
    case kCmdInsertDate1:
      InsertDateStamp(1);
      return true;
    case kCmdInsertDate2:
      InsertDateStamp(2);
      return true;
    case kCmdToggleReadOnly:
      SetReadOnly(!IsReadOnly());
      return false;
    default:
      return false;
  }
}

bool SimpleEditor::OnHotKey(int hotKeyId) {
  if (hotKeyId < kHotKeyAppButton1 || hotKeyId > kHotKeyAppButton5) return false;
  if (memoManager_ && memoManager_->Host()) memoManager_->Host()->PostCommand(kCmdReturnList);
  return true;
}

void SimpleEditor::OnGetFocus() {
  if (callback_) callback_->OnEditorFocus(this);
}

void SimpleEditor::SetMemo(std::u16string_view text, int caret, bool readOnly) {
  if (!active_) return;
  SetReadOnly(readOnly);
  loadedCaret_ = caret;
  lineFeeds_ = UsesLineFeeds(text);
  plainBytesLoaded_ = false;
  // What the window showed goes first, with its undo stack.
  WipeWindow(active_);
  LoadDocument(active_, text);
  PlaceLoadedCaret();
}

void SimpleEditor::SetMemoBytes(std::string_view bytes, int caret, bool readOnly) {
  if (!active_) return;
  if (GetACP() != CP_UTF8) {
    SecureText text;
    if (!ConvertToWide(bytes, text)) text.clear();
    SetMemo(text.view(), caret, readOnly);
    return;
  }
  SetReadOnly(readOnly);
  loadedCaret_ = caret;
  lineFeeds_ = BytesUseLineFeeds(bytes);
  WipeWindow(active_);
  // The bytes are decoded piece by piece into the document: no decoded
  // copy of the whole note is held beside it.
  DocumentFiller filler(active_);
  PlainCheck plain(lineFeeds_);
  ForEachUtf8Piece(bytes, [&](std::u16string_view piece) {
    filler.Feed(piece);
    plain.Feed(piece);
  });
  filler.Finish();
  plainBytesLoaded_ = plain.Plain();
  PlaceLoadedCaret();
}

void SimpleEditor::PlaceLoadedCaret() {
  QTextCursor cursor = active_->textCursor();
  cursor.setPosition(Property::Instance().keepCaret ? ToWidgetIndex(active_, loadedCaret_, lineFeeds_)
                                                    : 0);
  active_->setTextCursor(cursor);
  active_->ensureCursorVisible();
  // The first layout may come later; scroll once more when it has.
  QTimer::singleShot(0, active_, [w = active_] { w->ensureCursorVisible(); });
  NotifyStatus();
}

bool SimpleEditor::GetMemo(SecureText& text) const {
  if (!active_) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  WidgetText(active_, text, lineFeeds_);
  return true;
}

bool SimpleEditor::ShowsExactly(std::u16string_view text) const {
  if (!active_) return false;
  if (IsPlainText(text, lineFeeds_)) return true;
  DocumentComparison comparison(active_, lineFeeds_);
  comparison.Feed(text);
  return comparison.Same();
}

bool SimpleEditor::ShowsExactlyBytes(std::string_view bytes) const {
  if (!active_) return false;
  if (GetACP() != CP_UTF8) {
    SecureText text;
    if (!ConvertToWide(bytes, text)) text.clear();
    return ShowsExactly(text.view());
  }
  if (plainBytesLoaded_) return true;
  DocumentComparison comparison(active_, lineFeeds_);
  ForEachUtf8Piece(bytes, [&](std::u16string_view piece) { comparison.Feed(piece); });
  return comparison.Same();
}

bool SimpleEditor::IsModified() const { return active_ && active_->document()->isModified(); }

void SimpleEditor::ResetModify() {
  if (active_) active_->document()->setModified(false);
}

int SimpleEditor::GetCaretIndex() const {
  if (!active_) return 0;
  return ToProgramIndex(active_, active_->textCursor().selectionStart(), lineFeeds_);
}

void SimpleEditor::SelectAll() {
  if (!active_) return;
  active_->setFocus();
  active_->selectAll();
}

bool SimpleEditor::Search(bool fromTop, bool forward, bool showMessage) {
  if (!active_ || !callback_) return false;
  SearchEngine* engine = callback_->GetCurrentSearch(this, forward);
  if (!engine) return false;
  SecureText text;
  if (!GetMemo(text)) return false;
  const bool skip = !fromTop;
  std::string bytes = ConvertToMultiByte(text.view());
  // Starting again means from the first character going forward and from
  // the last going backward; a backward search from character 0 could only
  // ever find a match at the very start.
  int startByte = static_cast<int>(bytes.size());
  if (!fromTop || forward) {
    const int start = fromTop ? 0 : GetCaretIndex();
    startByte = static_cast<int>(
        CountMultiByteBytes(text.view().substr(0, std::min<std::size_t>(start, text.size()))));
  }
  const MatchStatus status = forward ? engine->FindForward(bytes, startByte, skip)
                                     : engine->FindBackward(bytes, startByte, skip);
  const bool found = status == MatchStatus::kMatched;
  if (found) {
    std::string_view all(bytes);
    const int from = static_cast<int>(CountWideChars(all.substr(0, engine->MatchStart())));
    const int to = static_cast<int>(CountWideChars(all.substr(0, engine->MatchEnd())));
    QTextCursor cursor = active_->textCursor();
    cursor.setPosition(ToWidgetIndex(active_, from, lineFeeds_));
    cursor.setPosition(ToWidgetIndex(active_, to, lineFeeds_), QTextCursor::KeepAnchor);
    active_->setTextCursor(cursor);
    active_->ensureCursorVisible();
  } else if (status == MatchStatus::kTooComplex) {
    // Not "String not found": the note may hold a match the search gave up
    // on.
    ModalMessageBox(active_, Msg(kMsgPatternTooComplex), kCaptionNerlo, MB_ICONWARNING);
  } else if (showMessage) {
    ModalMessageBox(active_, Msg(kMsgStringNotFound), kCaptionNerlo, MB_ICONINFORMATION);
  }
  WipeString(bytes);
  return found;
}

bool SimpleEditor::InsertDateStamp(int which) {
  if (!active_ || readOnly_) return false;
  std::u16string folder;
  // Without a note path the stamp's folder part stays empty.
  if (callback_) (void)callback_->GetCurrentNotePath(this, folder);
  const Property& p = Property::Instance();
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::u16string stamp;
  if (!FormatDateStamp(stamp, which == 1 ? p.dateFormat1 : p.dateFormat2, folder, now)) {
    ModalMessageBox(active_, Msg(kMsgGetDateFormatFailed), kCaptionError, MB_ICONERROR);
    return false;
  }
  const QString text = ToWidgetText(stamp);
  // Month and day names and the folder can be right-to-left text.
  active_->SplitDirectionBlocks(text);
  active_->textCursor().insertText(text);
  NotifyStatus();
  return true;
}

bool SimpleEditor::FilterKey(EditWindow* window, QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const bool ctrl = (mods & Qt::ControlModifier) != 0;
  if (!event->text().isEmpty()) NotifyTouched(true);
  if (readOnly_) {
    // BackSpace changes nothing and moves nothing: as a page key it put the
    // caret a page away, where the next edit after Ctrl+B would land.
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) return true;
    if (key == Qt::Key_Left || key == Qt::Key_Space || key == Qt::Key_Right) {
      const int page = key == Qt::Key_Left ? Qt::Key_PageUp : Qt::Key_PageDown;
      QKeyEvent paging(QEvent::KeyPress, page, Qt::NoModifier);
      window->BaseKeyPress(&paging);
      return true;
    }
    if (ctrl && key == Qt::Key_C) return false;
    // Characters other than Ctrl+C change nothing in a read-only note; keys
    // that only move (arrows, Home, Page Down) still do.
    if (!event->text().isEmpty()) return true;
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
      return true;
    }
    return false;
  }
  // The date-stamp keys match their modifiers exactly, as the pane tables
  // do: Ctrl+Alt+1 and Ctrl+Alt+2 are hardware-button keys and must not
  // count as Ctrl+1 and Ctrl+2. "+" and ":" need Shift on most layouts.
  const bool ctrlOnly = mods == Qt::ControlModifier;
  const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
  if ((ctrlOnly && (key == Qt::Key_Equal || key == Qt::Key_1)) ||
      ((ctrlOnly || ctrlShift) && key == Qt::Key_Plus)) {
    InsertDateStamp(1);
    return true;
  }
  if ((ctrlOnly && (key == Qt::Key_Semicolon || key == Qt::Key_2)) ||
      ((ctrlOnly || ctrlShift) && key == Qt::Key_Colon)) {
    InsertDateStamp(2);
    return true;
  }
  if (ctrl && key == Qt::Key_B) return true;
  // Ctrl+Alt+digit belongs to the hardware buttons; a button whose setting
  // is off takes no key, and the editor must not type the digit either.
  if (mods == (Qt::ControlModifier | Qt::AltModifier) && key >= Qt::Key_0 && key <= Qt::Key_9)
    return true;
  return false;
}

void SimpleEditor::ShowContextMenu(EditWindow* window, const QPoint& globalPos) {
  std::unique_ptr<QMenu> menu(MenuBar::BuildEditorContextMenu(window));
  if (!menu) return;
  QAction* chosen = RunPopupMenu(menu.get(), globalPos);
  const int command = chosen ? CommandOf(chosen) : 0;
  menu.reset();
  if (command != 0) OnCommand(command);
}
