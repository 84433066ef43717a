// Files of the user's cache folder that keep what the program worked out for later starts (the
// font configuration's choices, the drawn command icons). Such a file begins with its kind's
// magic and ends with a sum of all the bytes before it, so that a damaged or cut file is told and
// ignored whole; it is read only when it is the user's own, written through the safe save only
// into a folder no other user can change, a moment after new entries were made and when the
// application quits.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// How the sum closes the file: eight bytes in the machine's order, or a line "check " and sixteen
// hexadecimal digits (so that a file of text lines stays text).
enum class TKeptSum { Binary, Text };

// Appends the sum of Bytes in Style.
void SealKeptBytes(std::string& Bytes, TKeptSum Style);
// What lies between Magic and the sum when Bytes begin with Magic and end with the sum of all
// before it in Style; nothing otherwise.
std::optional<std::string_view> OpenKeptBytes(std::string_view Bytes, std::string_view Magic, TKeptSum Style);

// The whole file when it is the user's own regular file of at most MaxBytes (one that is no
// regular file or is too large is set aside, so that it is made anew); false when there is none.
bool ReadKeptFile(const std::string& File, std::uint64_t MaxBytes, std::string& Bytes);
// Bytes in place of File, through the safe save, only into a folder no other user can change (nor
// made where another could have made it first); false when they could not be written (the file
// is left as it was).
bool WriteKeptFile(const std::string& File, const std::string& Bytes);

// Runs a save a moment after it was asked for and when the application quits.
class TKeptFileSaver {
 public:
  explicit TKeptFileSaver(std::function<void()> Save);
  ~TKeptFileSaver();
  TKeptFileSaver(const TKeptFileSaver&) = delete;
  TKeptFileSaver& operator=(const TKeptFileSaver&) = delete;
  // Makes the timer, the application's child, and ties the save to the application's quit: once
  // an application runs, again for a new one. The owner calls it when a file is named.
  void Hook();
  // Asks for the save a moment from now, from any thread (the owner serialises its calls with
  // Hook); asks until it runs add nothing. Without an application nothing is asked.
  void SaveSoon();

 private:
  struct TTimer;
  std::function<void()> FSave;
  std::unique_ptr<TTimer> FTimer;
  std::atomic<bool> FPending{false};
};
