#include "shell/ScreenshotRun.h"

#include <QApplication>
#include <QDialog>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>

#include "shell/MainFrame.h"
#include "ui/CommandIds.h"
#include "views/LiveFilter.h"

namespace {

// How long a view is given to come up before the picture is taken, and how
// long the live filter may take for its matches.
constexpr int kSettleMs = 300;
constexpr int kPollMs = 50;
constexpr int kFilterLimitMs = 10000;

QPalette DarkPalette() {
  QPalette p;
  const QColor window(0x2d, 0x2d, 0x30), base(0x1e, 0x1e, 0x1e), text(0xe8, 0xe8, 0xe8);
  const QColor disabled(0x80, 0x80, 0x80), highlight(0x2f, 0x6f, 0xc9);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, QColor(0x28, 0x28, 0x2a));
  p.setColor(QPalette::ToolTipBase, window);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, disabled);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3d));
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, Qt::white);
  p.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4e));
  p.setColor(QPalette::Midlight, QColor(0x42, 0x42, 0x45));
  p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x33));
  p.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1c));
  p.setColor(QPalette::Shadow, Qt::black);
  p.setColor(QPalette::Highlight, highlight);
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, QColor(0x6a, 0xa8, 0xf0));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, disabled);
  p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x50, 0x50));
  return p;
}

// Set just before the Options sheet the run was asked for is opened: the
// first dialog after that is the picture's subject, not one to cancel.
bool g_sheetWanted = false;
bool g_sheetTaken = false;
QPointer<QWidget> g_sheet;

void Finish(QWidget* widget, const QString& file) {
  const bool saved = widget && widget->grab().save(file, "PNG");
  if (!saved) std::fprintf(stderr, "nerlo: --screenshot: could not write %s\n", qPrintable(file));
  QCoreApplication::exit(saved ? 0 : 1);
}

}  // namespace

ScreenshotRequest ParseScreenshotArguments(const QStringList& args) {
  ScreenshotRequest request;
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& arg = args[i];
    const bool last = i + 1 >= args.size();
    if (arg == QLatin1String("--screenshot")) {
      if (last) request.error = QStringLiteral("--screenshot needs a file");
      else request.file = args[++i];
    } else if (arg == QLatin1String("--screenshot-view")) {
      const QString view = last ? QString() : args[++i];
      if (view == QLatin1String("main")) {
        request.view = ScreenshotRequest::View::kMain;
      } else if (view == QLatin1String("options")) {
        request.view = ScreenshotRequest::View::kOptions;
      } else if (view.startsWith(QLatin1String("filter="))) {
        request.view = ScreenshotRequest::View::kFilter;
        request.filterText = view.mid(7);
      } else {
        request.error = QStringLiteral("--screenshot-view takes main, options or filter=WORDS");
      }
    } else if (arg == QLatin1String("--screenshot-palette")) {
      const QString palette = last ? QString() : args[++i];
      if (palette == QLatin1String("dark") || palette == QLatin1String("light"))
        request.dark = palette == QLatin1String("dark");
      else
        request.error = QStringLiteral("--screenshot-palette takes light or dark");
    }
  }
  return request;
}

void PrepareScreenshotRun(const ScreenshotRequest& request) {
  if (request.file.isEmpty()) return;
  if (request.dark) {
    // Fusion draws every control from the palette, as a dark desktop theme does.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
      QApplication::setStyle(fusion);
    QApplication::setPalette(DarkPalette());
  }
  // A dialog that asks for an answer (the options a first run asks for when
  // the settings lack "TopDir" or "PassTimeOut", a message box) is cancelled
  // instead of waiting for ever; the run then ends as cancelling makes it end
  // (1, and no picture, for the first run's options). The Options sheet the
  // run was asked to show is pictured instead, from inside its own loop.
  auto* guard = new QTimer(qApp);
  const QString file = request.file;
  QObject::connect(guard, &QTimer::timeout, [file] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog == g_sheet) return;
    if (g_sheetWanted) {
      // The sheet runs its own loop: the picture is taken from inside it.
      g_sheetWanted = false;
      g_sheetTaken = true;
      g_sheet = dialog;
      QTimer::singleShot(kSettleMs, dialog, [dialog, file] {
        const bool saved = dialog->grab().save(file, "PNG");
        if (!saved)
          std::fprintf(stderr, "nerlo: --screenshot: could not write %s\n", qPrintable(file));
        dialog->reject();
        QCoreApplication::exit(saved ? 0 : 1);
      });
      return;
    }
    std::fprintf(stderr,
                 "nerlo: --screenshot: cancelled the dialog \"%s\", which asks for an answer\n",
                 qPrintable(dialog->windowTitle()));
    dialog->reject();
  });
  guard->start(kPollMs);
}

void StartScreenshotRun(MainFrame& frame, const ScreenshotRequest& request) {
  const QString file = request.file;
  QTimer::singleShot(kSettleMs, &frame, [&frame, request, file] {
    // The default note opens in the editor alone; back in the list the
    // two-pane layout shows the tree beside the note.
    if (frame.TwoPanesOn() && frame.ActivePane() == kPaneEditor) frame.OnCommand(kCmdReturnList);
    switch (request.view) {
      case ScreenshotRequest::View::kMain:
        Finish(&frame, file);
        return;
      case ScreenshotRequest::View::kOptions:
        g_sheetWanted = true;
        frame.OnCommand(kCmdOptions);
        // Back here only when the sheet did not come up or was cancelled
        // before its picture was taken.
        if (!g_sheetTaken) QCoreApplication::exit(1);
        return;
      case ScreenshotRequest::View::kFilter: {
        frame.OnCommand(kCmdLiveFilter);
        LiveFilter* filter = frame.GetLiveFilter();
        if (!filter) {
          QCoreApplication::exit(1);
          return;
        }
        filter->setText(request.filterText);
        auto* poll = new QTimer(&frame);
        auto* waited = new int(0);
        QObject::connect(poll, &QTimer::timeout, [poll, waited, filter, &frame, file] {
          *waited += kPollMs;
          if (filter->IsBusy() && *waited < kFilterLimitMs) return;
          poll->stop();
          delete waited;
          Finish(&frame, file);
        });
        poll->start(kPollMs);
        return;
      }
    }
  });
}
