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

  // "nerlo-<uid>", or NERLO_INSTANCE_NAME when that is set (tests).
  static QString ServerName();

  // True when another copy answered and was told to come forward.
  bool ActivateRunning();
  // Starts listening (removing a stale socket left by a crashed copy);
  // `onActivate` runs on the GUI thread for each "activate" received.
  bool Listen(std::function<void()> onActivate);

 private:
  QLocalServer* server_ = nullptr;
  std::function<void()> onActivate_;
};
