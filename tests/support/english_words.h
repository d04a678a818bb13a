#pragma once
// A probe for English left in what the user reads: the words of the engine's, the file
// layer's, the parser's and the libraries' English messages, found as whole words.

#include <cctype>
#include <string>
#include <string_view>

namespace vok::fixtures {

// The first English word of `text` (compared without regard to case), or "" when there is none.
inline std::string english_word_in(std::string_view text) {
  static constexpr std::string_view kWords[] = {
      "the",      "can't",   "cannot",   "could",   "table",   "file",     "folder",   "failed",  "does",
      "not",      "exist",   "exists",   "too",     "small",   "short",    "expected", "found",   "character",
      "record",   "records", "field",    "header",  "index",   "unknown",  "malformed", "missing", "damaged",
      "writing",  "reading", "flushing", "disk",    "full",    "space",    "left",     "device",  "permission",
      "denied",   "such",    "directory", "already", "needs",  "has",      "is",       "of",      "with",
      "which",    "unexpected", "empty", "workbook", "sheet",  "part",     "out",      "memory",  "value",
      "invalid",  "argument", "operation", "allowed", "internal", "read",    "write",
      "bad",      "allocation", "stoi",   "range",   "vector",  "format",   "when",     "while",   "there",
  };
  std::string lower;
  for (const char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto word_char = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '\''; };
  for (size_t at = 0; at < lower.size();) {
    if (!word_char(lower[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < lower.size() && word_char(lower[end])) ++end;
    const std::string_view word = std::string_view(lower).substr(at, end - at);
    for (const std::string_view english : kWords)
      if (word == english) return std::string(word);
    at = end;
  }
  return {};
}

}  // namespace vok::fixtures
