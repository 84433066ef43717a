// The hourglass over the whole program while a command works (reading or writing a file,
// searching), and the normal cursor back for a question asked in the middle of it. Both restore
// what was shown before on every path, exceptions included.
#pragma once

// Shows the wait cursor over every window of the program while it lives.
class TWaitCursor {
 public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
  // Whether a wait cursor is shown now (tests).
  static bool Shown();

 private:
  bool FSet = false;
};

// Shows the normal cursor while it lives, inside a TWaitCursor (a dialog asked during a load).
class TNormalCursor {
 public:
  TNormalCursor();
  ~TNormalCursor();
  TNormalCursor(const TNormalCursor&) = delete;
  TNormalCursor& operator=(const TNormalCursor&) = delete;

 private:
  bool FSet = false;
};
