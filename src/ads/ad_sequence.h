// The remote ad sequence ("AdsSequence"): a comma-separated string from the server naming, slot by slot, the ad
// network each placement group tries. Read here apart from the ad loader so that the reader can be checked on
// its own (it takes outside input).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace k9 {

struct AdSequence {
  // The value stored for an element that is empty or not a whole number: no network.
  static constexpr int kNoNetwork = -1;
  // The string comes from a server: only this many elements are read (36 fill the groups; the rest is headroom),
  // and only this many bad ones are logged one by one, so that a huge string cannot flood the log.
  static constexpr size_t kMaxElements = 64;
  static constexpr size_t kMaxWarnings = 8;

  std::vector<std::string> elements;  // the first kMaxElements elements, as written
  std::vector<int> networks;          // each element's network id, kNoNetwork where it is not a whole number
};

// Splits `text` at its commas and reads each element as a signed whole number (white space around it allowed).
// Bad elements count as no network; the first kMaxWarnings are logged with their position, the rest in one line.
AdSequence ReadAdSequence(std::string_view text);

// `text` for a log line: at most `max` bytes, with how much was left out.
std::string Shortened(std::string_view text, size_t max);

}  // namespace k9
