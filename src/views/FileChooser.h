// A modal chooser of a folder, or of a file matching a pattern (for the
// external applications), browsing the file system as a tree read from disk
// as the user expands it (dialog 107).
#pragma once

#include <QIcon>
#include <QList>
#include <string>
#include <string_view>

class QWidget;

class FileChooser {
 public:
  // Shows the dialog; 1 (OK) when GetResult holds the chosen path, 2 when
  // cancelled. `pattern` (e.g. "*.exe"; empty: folder mode) selects files.
  // `start` (the program's form, a folder or a file) is opened and selected
  // as far as it exists, so the user starts from the current choice.
  int Run(QWidget* owner, std::u16string_view title, std::u16string_view pattern = {},
          std::u16string_view start = {});
  // The chosen path in the program's form: a folder ends with "\", a file
  // does not ("\" for the root).
  const std::u16string& GetResult() const { return result_; }
  void Release();

 private:
  QList<QIcon> images_;
  std::u16string result_;
  std::u16string title_;
  std::u16string pattern_;
};
