// The syntax layer of vCard text: physical lines joined into content lines (folding,
// quoted-printable soft line breaks, unindented base64 blocks), each split into its
// group, name, parameters and raw value. Knows nothing of contacts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vcard {

struct TContentParam {
  std::string Name;   // upper case; "TYPE" or "ENCODING" for a bare 2.1 parameter
  std::string Value;  // double quotes removed, caret escapes undone
};

struct TContentLine {
  std::string Group;  // "item1" of "item1.EMAIL", as written
  std::string Name;   // upper case, without the group
  std::vector<TContentParam> Params;
  std::string Value;  // the bytes after the colon, line structure undone

  // The value of the first parameter of that name, or nullptr.
  const std::string* Param(std::string_view name) const;
  // True when a TYPE value (TYPE=a,b, repeated TYPE parameters or bare 2.1 words)
  // is the given word, compared whole and without regard to case.
  bool HasType(std::string_view word) const;
  // TYPE=PREF, a bare PREF or a PREF parameter (4.0's PREF=1).
  bool IsPreferred() const;
  // ENCODING=QUOTED-PRINTABLE or 2.1's bare QUOTED-PRINTABLE.
  bool IsQuotedPrintable() const;
  // ENCODING=B, BASE64 or 2.1's bare BASE64.
  bool IsBase64() const;
};

// ASCII case-insensitive comparison of whole words.
bool SameWord(std::string_view a, std::string_view b);

// Splits text into content lines. The text is bytes: lines end in LF, CR LF, CR CR LF
// or a lone CR; blank lines are skipped; a line without a colon is no property and is
// skipped.
class TContentLineReader {
 public:
  explicit TContentLineReader(std::string_view text) : text_(text) {}
  // Fills the next content line; false at the end of the text.
  bool Next(TContentLine& line);

 private:
  bool NextPhysical(std::string_view& line);
  bool PeekPhysical(std::string_view& line);

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Parses one logical line; false when it has no colon. Exposed for tests.
bool ParseContentLine(std::string_view logical, TContentLine& line);

}  // namespace vcard
