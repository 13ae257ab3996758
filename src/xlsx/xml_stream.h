// A streaming XML reader over the parts of a package: elements and text arrive as
// events, nothing is kept as a tree. Names arrive without their namespace prefix, since
// writers choose prefixes freely ("x:c", "c") and the strict and transitional forms of
// the format differ only in namespace URIs.
//
// The reader is a small tokenizer of its own rather than a general XML library: the
// parts of a workbook use a narrow subset of XML, and a worksheet of 65,000 rows is
// tens of megabytes of markup that a general parser spends most of the import time
// on. It still refuses what is not well-formed: mismatched or unclosed tags, unknown
// entities, invalid UTF-8 and characters XML forbids, text outside the root element.
// A document type declaration is refused outright (so no entity is ever defined or
// expanded), nesting is bounded, and a single tag, comment or CDATA section may not
// grow past a bound while it waits for its end.
//
// Encodings: UTF-8 (with or without byte order mark), UTF-16 in either byte order
// (byte order mark or "<?" in two bytes), US-ASCII and ISO-8859-1 by declaration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xlsx {

inline constexpr int kMaxXmlDepth = 256;
// Longest tag, comment, processing instruction or CDATA section held while waiting for
// its end.
inline constexpr std::size_t kMaxXmlToken = std::size_t{16} << 20;

// Whether two names are equal. Names are a few bytes long: a plain loop is quicker
// than a call to the library's comparison.
inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

struct TXmlAttribute {
  std::string_view Name;   // without prefix
  std::string_view Value;  // entities resolved, white space normalised
};

// The attributes of one element, valid during the StartElement call only.
class TXmlAttributes {
 public:
  TXmlAttributes(const TXmlAttribute* Items, std::size_t Count) : items_(Items), count_(Count) {}
  // The value of the attribute whose name without prefix is LocalName; null if absent.
  const std::string_view* Find(std::string_view LocalName) const {
    for (std::size_t i = 0; i < count_; ++i)
      if (SameName(items_[i].Name, LocalName)) return &items_[i].Value;
    return nullptr;
  }
  std::string_view Get(std::string_view LocalName) const {
    const std::string_view* v = Find(LocalName);
    return v ? *v : std::string_view();
  }

 private:
  const TXmlAttribute* items_;
  std::size_t count_;
};

class TXmlHandler {
 public:
  virtual ~TXmlHandler() = default;
  virtual void StartElement(std::string_view Name, const TXmlAttributes& Attributes) = 0;
  virtual void EndElement(std::string_view Name) = 0;
  // Character data (UTF-8, line ends as LF), possibly in several pieces; only delivered
  // while WantText() is true.
  virtual void Text(std::string_view Data) = 0;
  virtual bool WantText() const = 0;
};

// Feeds one part's bytes, chunk by chunk, into a handler. Malformed XML fails from Feed
// or Finish with EExcelException "The part \"%s\" is invalid: %s at line %d" (the
// bounds above without a line); the handler's own exceptions pass through unchanged.
class TXmlStream {
 public:
  TXmlStream(std::string_view PartName, TXmlHandler& Handler);
  TXmlStream(const TXmlStream&) = delete;
  TXmlStream& operator=(const TXmlStream&) = delete;

  void Feed(const char* Data, std::size_t Size);
  void Finish();

 private:
  enum class TEncoding : std::uint8_t { Unknown, Utf8, Utf16LE, Utf16BE, Latin1 };

  void Decode(const char* data, std::size_t size, bool last);
  void BadInput();
  void DecodeUtf8(const char* data, std::size_t size, bool last);
  void DecodeUtf16(const char* data, std::size_t size, bool last);
  void Parse(bool last);
  // Each returns false when the token is not complete yet.
  bool ParseText(bool last);
  bool ParseMarkup(bool last);
  void StartTag(std::size_t begin, std::size_t end);
  void EndTag(std::size_t begin, std::size_t end);
  // Appends Raw with entities resolved (and, in attributes, white space as blanks).
  void Resolve(std::string_view raw, std::string& out, bool attribute, std::size_t at);
  void DeliverText(std::string_view raw, std::size_t at);
  [[noreturn]] void Error(std::string_view why, std::size_t at);
  [[noreturn]] void Bound(std::string_view why);

  std::string part_;
  TXmlHandler& handler_;
  TEncoding encoding_ = TEncoding::Unknown;
  std::string head_;     // first bytes, until the encoding is known
  std::string carry_;    // an incomplete character at the end of the last chunk
  std::string buf_;      // decoded UTF-8 not yet consumed
  std::size_t pos_ = 0;  // first unconsumed byte of buf_
  std::size_t scan_ = 0;  // where the search for the end of an incomplete token resumes
  char quote_ = 0;        // quote open at scan_ inside an incomplete tag
  std::int64_t lines_ = 0;  // line breaks in the bytes already dropped from buf_
  bool bad_input_ = false;  // decoding stopped at a byte that is no character
  bool root_seen_ = false;
  bool root_closed_ = false;
  std::string names_;                 // open elements' names, back to back
  std::vector<std::uint32_t> name_starts_;
  std::vector<TXmlAttribute> attributes_;
  std::vector<std::pair<std::size_t, std::size_t>> attribute_spans_;  // offsets while decoding
  std::string scratch_;               // attribute values and text with entities resolved
};

// The part name without namespace prefix: "x:sheetData" -> "sheetData".
std::string_view LocalName(std::string_view Name);

}  // namespace xlsx
