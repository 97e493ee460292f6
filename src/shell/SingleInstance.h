// One running copy per user: the first copy listens on a local socket named
// after the user id; a later copy sends it "activate" and ends.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  explicit SingleInstance(QObject* parent = nullptr);
  ~SingleInstance() override;

  // $XDG_RUNTIME_DIR/nerlo-<uid>; without that folder, "instance" in a
  // folder "nerlo-<uid>" of the user's own (mode 0700) in the temporary
  // folder or else the cache folder; empty when neither can be had.
  // NERLO_INSTANCE_NAME replaces it when set (tests).
  static QString ServerName();

  // True when another copy answered and was told to come forward.
  [[nodiscard]] bool ActivateRunning();
  // Starts listening (removing a stale socket left by a crashed copy, but
  // only a socket of this user); `onActivate` runs on the GUI thread for
  // each "activate" received. A name that cannot be listened on is reported
  // on standard error and gives false; the program still runs.
  [[nodiscard]] bool Listen(std::function<void()> onActivate);

 private:
  QLocalServer* server_ = nullptr;
  std::function<void()> onActivate_;
};
