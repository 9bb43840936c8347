/*
 * Turns a comma-separated text into two parallel lists, the elements as written and the number
 * read from each. ReadAdSequence splits first and converts second, so a bad element keeps its slot
 * and later ones do not shift. Both the list length and the number of log lines are bounded,
 * whatever the input.
 */
#include "ads/ad_sequence.h"

#include <algorithm>
#include <charconv>

#include "platform/log/log.h"

namespace k9 {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// A signed decimal int, white space around it allowed; nothing else.
bool ParseInt(std::string_view text, int& out) {
  text = Trim(text);
  // from_chars takes a leading minus but not a plus, so the plus is dropped first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // Both tests are needed: "12a" reads as 12 but stops at the a, and a number too large for int
  // sets ec.
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string Shortened(std::string_view text, size_t max) {
  if (text.size() <= max) return std::string(text);
  return std::string(text.substr(0, max)) + "... (" + std::to_string(text.size() - max) + " more bytes)";
}

AdSequence ReadAdSequence(std::string_view text) {
  AdSequence out;
  // One more than the commas, since an empty piece counts too: "3,,5" has three elements and an
  // empty text has one.
  const size_t total = static_cast<size_t>(std::count(text.begin(), text.end(), ',')) + 1;
  if (total > AdSequence::kMaxElements) {
    LogWarning("AdsSequence: " + std::to_string(total) + " elements; only the first " +
               std::to_string(AdSequence::kMaxElements) + " are read");
  }
  size_t from = 0;
  while (out.elements.size() < AdSequence::kMaxElements) {
    const size_t comma = text.find(',', from);
    out.elements.emplace_back(
        text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  // Every slot starts as no network, so a failed read just leaves it.
  out.networks.assign(out.elements.size(), AdSequence::kNoNetwork);
  size_t bad = 0;
  for (size_t k = 0; k < out.elements.size(); ++k) {
    int value = AdSequence::kNoNetwork;
    if (ParseInt(out.elements[k], value)) {
      out.networks[k] = value;
    } else if (++bad <= AdSequence::kMaxWarnings) {
      LogWarning("AdsSequence: element " + std::to_string(k) + " (\"" + Shortened(out.elements[k], 40) +
                 "\") is not a whole number; no network at that slot");
    }
  }
  if (bad > AdSequence::kMaxWarnings) {
    LogWarning("AdsSequence: " + std::to_string(bad - AdSequence::kMaxWarnings) +
               " more elements are not whole numbers; no network at those slots");
  }
  return out;
}

}  // namespace k9
