#include "views/SecretClipboard.h"

#include <QGuiApplication>
#include <QMessageAuthenticationCode>
#include <QMimeData>
#include <QRandomGenerator>

namespace {

constexpr QClipboard::Mode kModeOf[] = {QClipboard::Clipboard, QClipboard::Selection};

int SlotOf(QClipboard::Mode mode) {
  return mode == QClipboard::Clipboard ? 0 : mode == QClipboard::Selection ? 1 : -1;
}

// Overwrites a byte array in its own storage before it is dropped.
void WipeBytes(QByteArray& bytes) {
  if (!bytes.isEmpty() && bytes.isDetached()) bytes.fill('\0');
  bytes.clear();
}

}  // namespace

SecretClipboard& SecretClipboard::Instance() {
  // Made on the GUI thread by the first copy; lives until the program ends.
  static SecretClipboard* instance = new SecretClipboard();
  return *instance;
}

SecretClipboard::SecretClipboard() {
  // A key of the run: the digests tell nothing about the text to anyone
  // without it, and nothing at all after the program has ended.
  key_.resize(32);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key_.data()),
                                        key_.size() / static_cast<qsizetype>(sizeof(quint32)));
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    connect(clipboard, &QClipboard::changed, this, &SecretClipboard::OnChanged);
  }
}

QByteArray SecretClipboard::Digest(const QString& text) const {
  QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key_);
  mac.addData(reinterpret_cast<const char*>(text.constData()),
              text.size() * static_cast<qsizetype>(sizeof(QChar)));
  return mac.result();
}

void SecretClipboard::Offer(const QMimeData* data) {
  if (!data) return;
  offered_ = data;
  WipeBytes(offeredDigest_);
  offeredDigest_ = Digest(data->text());
  // The clipboard may have taken it already (it is handed over before Qt
  // tells of the change on some platforms).
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    for (QClipboard::Mode mode : kModeOf) {
      if (clipboard->mimeData(mode) == data) OnChanged(mode);
    }
  }
}

void SecretClipboard::OnChanged(QClipboard::Mode mode) {
  const int slot = SlotOf(mode);
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (slot < 0 || !clipboard || !offered_) return;
  // Only the data the editor just offered is remembered. Anything else is
  // not ours; what was remembered stays, so that a clipboard manager serving
  // the same text is still recognised by its digest.
  if (clipboard->mimeData(mode) != offered_.data()) return;
  held_[slot].data = offered_;
  WipeBytes(held_[slot].digest);
  held_[slot].digest = offeredDigest_;
}

bool SecretClipboard::Holds(QClipboard::Mode mode) const {
  const int slot = SlotOf(mode);
  return slot >= 0 && !held_[slot].digest.isEmpty();
}

void SecretClipboard::Forget(int slot) {
  held_[slot].data.clear();
  WipeBytes(held_[slot].digest);
}

bool SecretClipboard::ClearIfOurs() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  bool cleared = false;
  for (int slot = 0; slot < kModes; ++slot) {
    if (held_[slot].digest.isEmpty()) continue;
    const QClipboard::Mode mode = kModeOf[slot];
    const QMimeData* current = clipboard ? clipboard->mimeData(mode) : nullptr;
    bool ours = current && held_[slot].data && current == held_[slot].data.data();
    if (!ours && current && current->hasText()) {
      QString text = current->text();
      ours = Digest(text) == held_[slot].digest;
      if (text.isDetached()) text.fill(QChar(0));
    }
    if (ours) {
      clipboard->clear(mode);
      cleared = true;
    }
    Forget(slot);
  }
  offered_.clear();
  WipeBytes(offeredDigest_);
  return cleared;
}
