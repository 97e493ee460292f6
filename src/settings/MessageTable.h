// The numbered table of the texts the user sees. Built-in English texts,
// replaced line by line by "NerloMsg.txt" (beside the executable, in the
// user's data folder or in the install's).
#pragma once

#include "settings/MessageIds.h"
#include "settings/MessageTexts.h"

#include <string>
#include <string_view>

class MessageTable {
 public:
  // How many texts the table holds: the built-in ones, numbered from 1.
  static constexpr int kCount = kBuiltInMessageCount;

  // The process-wide table (built-in texts until Load applies the file).
  static MessageTable& Instance();

  // Fills the built-in texts, then applies the first message file that
  // MessageFilePath finds, when it is valid. Always succeeds.
  void Load();
  // Applies a given message file (inside-form path); false when it could not
  // be read or decoded, in which case nothing changes.
  bool LoadFile(std::u16string_view path);
  // Back to the built-in texts.
  void Reset();

  // The text of numbers 1..295; nullptr for any other number.
  const char16_t* Get(int number) const;
  // The same as a view; empty for an unknown number.
  std::u16string_view Text(int number) const;

 private:
  MessageTable();
  std::u16string texts_[kCount + 1];
};

// Shorthand for MessageTable::Instance().Text(number).
std::u16string_view Msg(int number);
