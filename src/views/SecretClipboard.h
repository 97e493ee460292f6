// What the editor put on the clipboard (and on the X11 selection) from an
// encrypted note. Copied text must not outlive the password: when the
// password goes (time-out, forget, exit) the clipboard is cleared, but only
// while it still holds that text; whatever the user copied since, here or
// elsewhere, is left alone.
//
// The editor tells of every selection it hands out from an encrypted note
// (Offer); when the clipboard then takes one of them it is remembered by
// identity and by a keyed digest of its text (the digest also recognises
// the text after a clipboard manager has taken it over). The text itself is
// never kept.
#pragma once

#include <QByteArray>
#include <QClipboard>
#include <QObject>
#include <QPointer>

class QMimeData;

class SecretClipboard : public QObject {
  Q_OBJECT

 public:
  static SecretClipboard& Instance();

  // `data` was made from a selection of an encrypted note; it may go to the
  // clipboard, the selection or a drag.
  void Offer(const QMimeData* data);
  // Empties the clipboard and the selection where they still hold text
  // remembered here, and forgets it. True when something was cleared.
  bool ClearIfOurs();
  // True while a mode holds text remembered here (for tests).
  [[nodiscard]] bool Holds(QClipboard::Mode mode) const;

 private:
  SecretClipboard();
  void OnChanged(QClipboard::Mode mode);
  QByteArray Digest(const QString& text) const;
  void Forget(int slot);

  struct Entry {
    QPointer<const QMimeData> data;
    QByteArray digest;
  };
  static constexpr int kModes = 2;  // QClipboard::Clipboard, QClipboard::Selection
  QByteArray key_;
  QPointer<const QMimeData> offered_;
  QByteArray offeredDigest_;
  Entry held_[kModes];
};
