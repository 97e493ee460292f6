// A run of the program that writes one picture and ends (--screenshot): the
// main window as it comes up, or with the live filter over it, or the
// Options sheet; in the palette of the desktop or in a dark one. Nobody can
// answer a dialog in such a run: any other dialog that opens is cancelled
// with a line on standard error.
#pragma once

#include <QString>
#include <QStringList>

class MainFrame;

struct ScreenshotRequest {
  enum class View { kMain, kOptions, kFilter };
  QString file;  // empty: no screenshot run
  View view = View::kMain;
  QString filterText;  // the words typed into the live filter (kFilter)
  bool dark = false;
  // The reason the arguments were refused; empty when they were taken.
  QString error;
};

// Reads --screenshot FILE, --screenshot-view main|options|filter=WORDS and
// --screenshot-palette light|dark from the program's arguments.
ScreenshotRequest ParseScreenshotArguments(const QStringList& args);

// Before the frame is made: the palette, and the guard that cancels the
// dialogs nobody can answer.
void PrepareScreenshotRun(const ScreenshotRequest& request);
// Once the frame is shown: brings up the view, writes the picture and ends
// the event loop with 0, or 1 when the picture could not be written.
void StartScreenshotRun(MainFrame& frame, const ScreenshotRequest& request);
