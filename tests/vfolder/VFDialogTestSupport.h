// Shared by the virtual folder dialog tests: a private registry, root folder
// and "vfolder.xml", a password manager with a scripted prompt, scripted
// message boxes, and the driving of modal dialogs and sheets from a timer.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ChainDescription.h"
#include "crypt/CryptManager.h"
#include "crypt/PasswordManager.h"
#include "foundation/MessageBox.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "support/QtTestSupport.h"
#include "ui/ModalDialog.h"
#include "vfolder/VFDefinition.h"
#include "vfolder/VFManager.h"
#include "vfolder/VFolderFileReader.h"

// What a definition file or a VFManager delivers, as text.
struct DeliveredDefinition {
  std::string name;
  bool saved;
  std::string chain;
  bool operator==(const DeliveredDefinition&) const = default;
};

class DeliveredSink : public VFDefinitionSink {
 public:
  bool OnDefinition(std::u16string_view name, bool saved, VFChainPtr head, VFCollector*) override {
    list.push_back({ToUtf8(name), saved, DescribeChain(head.get())});
    return true;
  }
  std::vector<DeliveredDefinition> list;
};

inline char* toString(const std::vector<DeliveredDefinition>& list) {
  QByteArray text;
  for (const DeliveredDefinition& d : list) {
    text += QByteArray::fromStdString(d.name) + (d.saved ? " [saved] " : " [memory] ") +
            QByteArray::fromStdString(d.chain) + "; ";
  }
  return qstrdup(text.constData());
}

// The world records the message boxes itself: `boxes`, `answers`, Shown().
class VFDialogWorld : public PrivateRoot, public BoxScript {
 public:
  VFDialogWorld() {
    passwords.Init(nullptr);
    passwords.SetPrompt([this](bool, SecureText& password) {
      ++prompts;
      password.assign(u"pw", 2);
      return IDOK;
    });
    manager.Init(&passwords);
    manager.SetFilePathForTesting(FilePath());
  }
  ~VFDialogWorld() {
    passwords.ForgetPassword();
    qunsetenv("NERLO_REGISTRY");
  }

  // "vfolder.xml" of the test, inside form.
  std::u16string FilePath() const {
    return FromHostPath(tmp.filePath(QStringLiteral("vfolder.xml")).toStdString());
  }
  QString HostFilePath(const QString& suffix = QString()) const {
    return tmp.filePath(QStringLiteral("vfolder.xml") + suffix);
  }
  // Writes the definition file as the program does: UTF-16 LE, no BOM.
  void WriteDefinitionFile(const QString& body) {
    const QString text = QStringLiteral(
                             "<?xml version='1.0' encoding='UTF-16'?>\n<!DOCTYPE folders SYSTEM "
                             "\"NERLO_vfolder.dtd\">\n<folders>\n") +
                         body + QStringLiteral("</folders>\n");
    QFile f(HostFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  }
  QByteArray FileBytes(const QString& suffix = QString()) const {
    QFile f(HostFilePath(suffix));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
  }
  // What the file gives back when read.
  std::vector<DeliveredDefinition> FileDefinitions() {
    DeliveredSink sink;
    VFolderFileReader reader(&passwords);
    (void)reader.Load(FilePath(), sink);
    return sink.list;
  }
  std::vector<DeliveredDefinition> Enumerated() {
    DeliveredSink sink;
    if (!manager.Enumerate(sink)) return {};
    return sink.list;
  }

  // An encrypted note below the root (plain ones: WriteFile); `rel` uses "/".
  void WriteEncryptedNote(const QString& rel, const std::string& text) {
    QDir().mkpath(QFileInfo(HostFile(rel)).absolutePath());
    CryptManager crypt;
    QVERIFY(crypt.Init("pw", 2));
    std::u16string inside = root + u"\\" + rel.toStdU16String();
    for (char16_t& c : inside)
      if (c == u'/') c = u'\\';
    QVERIFY(crypt.EncryptAndStore(text.data(), text.size(), inside));
  }

  PasswordManager passwords;
  VFManager manager;
  int prompts = 0;
};

// Drives the modal window that comes up next: `drive` runs once a modal
// dialog other than the one active now is up. Call before the code that
// opens the window; gives up after about two seconds.
inline void WhenModal(std::function<void(QDialog*)> drive, QWidget* before = nullptr,
                      int triesLeft = -1) {
  if (triesLeft < 0) {
    before = QApplication::activeModalWidget();
    triesLeft = 200;
  }
  QTimer::singleShot(triesLeft == 200 ? 0 : 10, [drive = std::move(drive), before, triesLeft] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if ((!dialog || dialog == before) && triesLeft > 0) {
      WhenModal(drive, before, triesLeft - 1);
      return;
    }
    QVERIFY2(dialog && dialog != before, "no modal dialog came up");
    drive(dialog);
  });
}

inline void ClickOk(QDialog* dialog) {
  dialog->findChild<QAbstractButton*>(QStringLiteral("c1"))->click();
}
inline void ClickCancel(QDialog* dialog) {
  dialog->findChild<QAbstractButton*>(QStringLiteral("c2"))->click();
}
inline void Click(QWidget* dialog, int id) {
  auto* button = DialogItemAs<QAbstractButton>(dialog, id);
  QVERIFY2(button, qPrintable(QStringLiteral("no button c%1").arg(id)));
  button->click();
}
// The current page of a property sheet.
inline QWidget* SheetPage(QDialog* sheet) {
  auto* tabs = sheet->findChild<QTabWidget*>(QStringLiteral("sheetTabs"));
  return tabs ? tabs->currentWidget() : nullptr;
}
inline QStringList Column(QTreeWidget* list, int column) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
  return out;
}
