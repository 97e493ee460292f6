// The three settings the repository copies at set-up; later changes reach
// it at the next start.
#pragma once

struct RepositoryOptions {
  // Never rename a note's file when its headline changes.
  bool keepTitle = false;
  // Carry the view-state file along when a save renames a note.
  bool keepCaret = false;
  // Give notes that are encrypted a random ".chs" name.
  bool useSafeFileName = false;
};
