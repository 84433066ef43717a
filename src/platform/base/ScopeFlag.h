// A flag that stays up only while a scope runs.
#pragma once

// Clears Flag on every way out of the scope it is made in (a return, an exception). The caller
// raises the flag itself where it means to; a flag raised before by someone else is lowered too.
class TClearOnExit {
 public:
  explicit TClearOnExit(bool& Flag) : FFlag(Flag) {}
  ~TClearOnExit() { FFlag = false; }
  TClearOnExit(const TClearOnExit&) = delete;
  TClearOnExit& operator=(const TClearOnExit&) = delete;

 private:
  bool& FFlag;
};
