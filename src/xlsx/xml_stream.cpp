/*
 * A streaming XML tokenizer: each chunk passed to Feed is decoded into UTF-8 and appended to buf_,
 * then cut into start-tag, end-tag and text events for a TXmlHandler, and Finish, called once
 * after the last Feed, flushes what is left and checks that the root element was seen and closed.
 * Bytes arriving before the encoding is known wait in head_, and part of a character cut off at a
 * chunk's end waits in carry_. A token or reference cut off at a chunk's end stays in buf_ from
 * pos_, with scan_ and quote_ recording how far its search got. The names of open elements are
 * kept back to back in names_, with their starts in name_starts_, for matching end tags. Every
 * fault goes through xls::Fail, naming the part and, for syntax, the line, counted in lines_
 * across discarded chunks.
 */
#include "xlsx/xml_stream.h"

#include <algorithm>
#include <cstring>

#include "base/excel_exception.h"
#include "base/text.h"

namespace xlsx {

namespace {

// The message shared by bad bytes, malformed references and tag syntax faults.
constexpr std::string_view kInvalidToken = "not well-formed (invalid token)";
// Longest XML declaration looked at for the encoding it names.
constexpr std::size_t kMaxDeclaration = 1024;

// Only the four XML white-space characters count; form feed and vertical tab are not blank.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The first position at or after from whose byte Stop accepts; npos if none. The
// strings searched are mostly a few bytes long, where a plain loop beats the library's
// searches.
template <typename TStop>
std::size_t FindIf(std::string_view s, std::size_t from, TStop stop) {
  for (std::size_t i = from; i < s.size(); ++i)
    if (stop(static_cast<unsigned char>(s[i]))) return i;
  return std::string_view::npos;
}

// Bytes that need work in text: references and CRs. In attribute values also LF and
// tab (the other control characters never get this far).
bool TextSpecial(unsigned char c) { return c == '&' || c == '\r'; }
// Any byte below 0x20 counts, so tab, LF and CR in a value go through Resolve, which turns each
// into a space (CR LF into one space).
bool AttributeSpecial(unsigned char c) { return c == '&' || c < 0x20; }

// Name characters: ASCII letters, digits, "._:-" and anything beyond ASCII (already
// checked to be valid UTF-8); a name does not start with a digit, "." or "-".
bool IsNameChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
         c == '.' || c == '-' || c >= 0x80;
}

bool IsName(std::string_view s) {
  if (s.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(s.front());
  // So "x:row" and "_a" are names, while "1a", ".a" and "-a" are not.
  if ((first >= '0' && first <= '9') || first == '.' || first == '-') return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return IsNameChar(static_cast<unsigned char>(c)); });
}

// Characters XML allows.
bool IsXmlChar(std::uint32_t cp) {
  // Leaves out the other control characters, the surrogates D800 to DFFF, and FFFE and FFFF.
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}

using xls::AppendUtf8;

// Length of the UTF-8 sequence a lead byte starts; 0 for a byte that starts none.
int SequenceLength(unsigned char c) {
  if (c < 0x80) return 1;
  // Lead bytes 0xC0 and 0xC1 could only start overlong forms of ASCII, and leads above 0xF4 would
  // encode past U+10FFFF, so both give 0.
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

// Whether the n bytes at p form one allowed character (lead byte already sized).
bool ValidSequence(const unsigned char* p, int n) {
  switch (n) {
    // DEL (0x7F) passes; the C0 controls other than tab, LF and CR do not.
    case 1: return p[0] >= 0x20 || p[0] == 0x9 || p[0] == 0xA || p[0] == 0xD;
    // A lead of at least 0xC2 already keeps the value in 0x80 to 0x7FF, all of which XML allows,
    // so only the continuation byte is checked.
    case 2: return (p[1] & 0xC0) == 0x80;
    case 3: {
      if ((p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return false;
      const std::uint32_t cp = (std::uint32_t(p[0] & 0x0F) << 12) | (std::uint32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
      // The 0x800 floor rejects overlong three-byte forms; IsXmlChar rejects surrogates, e.g. ED
      // A0 80 decodes to 0xD800 and fails.
      return cp >= 0x800 && IsXmlChar(cp);
    }
    case 4: {
      if ((p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80) return false;
      const std::uint32_t cp = (std::uint32_t(p[0] & 0x07) << 18) | (std::uint32_t(p[1] & 0x3F) << 12) |
                               (std::uint32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
      // The floor rejects overlong forms; the ceiling rejects leads of F4 with a second byte of
      // 0x90 or more, e.g. F4 90 80 80 is 0x110000.
      return cp >= 0x10000 && cp <= 0x10FFFF;
    }
    default: return false;
  }
}

// Length of the prefix of [p, p + n) made of allowed characters; *incomplete is set when
// what stops it is a sequence cut off by the end rather than an invalid one.
std::size_t ValidPrefix(const unsigned char* p, std::size_t n, bool* incomplete) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  constexpr std::uint64_t kSpaces = 0x2020202020202020ull;
  std::size_t i = 0;
  *incomplete = false;
  while (i < n) {
    // Fast path over eight bytes at once: with no high bit set, subtracting 0x20 from each byte
    // borrows into its high bit only for bytes below 0x20, and ~w keeps those high bits. Any hit
    // falls through to the byte-by-byte check.
    if (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      // No byte at or above 0x80 and none below 0x20: eight plain characters.
      if ((w & kHigh) == 0 && ((w - kSpaces) & ~w & kHigh) == 0) {
        i += 8;
        continue;
      }
    }
    const int len = SequenceLength(p[i]);
    if (len == 0) return i;
    // A sequence that runs past the end is held back only if every byte present after the lead is
    // a continuation byte; a full check follows once it is complete.
    if (i + std::size_t(len) > n) {
      // Cut off by the end: valid so far?
      for (std::size_t k = i + 1; k < n; ++k)
        if ((p[k] & 0xC0) != 0x80) return i;
      *incomplete = true;
      return i;
    }
    if (!ValidSequence(p + i, len)) return i;
    i += std::size_t(len);
  }
  return i;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Folds ASCII letters only, which is all that encoding names here need.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? char(x - 'A' + 'a') : x) == (y >= 'A' && y <= 'Z' ? char(y - 'A' + 'a') : y);
         });
}

// The value of the encoding pseudo-attribute of an XML declaration; empty if none.
std::string_view DeclaredEncoding(std::string_view decl) {
  // Steps past the eight letters of "encoding", then takes the quoted value, so encoding =
  // 'latin1' gives "latin1". A declaration without a proper value gives "".
  const auto at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  std::size_t i = at + 8;
  while (i < decl.size() && IsBlank(decl[i])) ++i;
  if (i >= decl.size() || decl[i] != '=') return {};
  ++i;
  while (i < decl.size() && IsBlank(decl[i])) ++i;
  if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return {};
  const auto close = decl.find(decl[i], i + 1);
  if (close == std::string_view::npos) return {};
  return decl.substr(i + 1, close - i - 1);
}

// Line breaks in [p, p + n): a part has few, so a search from one to the next is
// quicker than looking at every byte.
std::int64_t CountLines(const char* p, std::size_t n) {
  std::int64_t lines = 0;
  const char* end = p + n;
  while (p < end) {
    const void* lf = std::memchr(p, '\n', std::size_t(end - p));
    if (!lf) break;
    ++lines;
    p = static_cast<const char*>(lf) + 1;
  }
  return lines;
}

}  // namespace

std::string_view LocalName(std::string_view Name) {
  // Keeps what follows the last colon: "x:row" gives "row" and "row" stays "row".
  const auto colon = Name.rfind(':');
  return colon == std::string_view::npos ? Name : Name.substr(colon + 1);
}

TXmlStream::TXmlStream(std::string_view PartName, TXmlHandler& Handler) : part_(PartName), handler_(Handler) {}

// The line is 1, plus the line breaks in bytes already dropped from buf_, plus those in buf_
// before at.
void TXmlStream::Error(std::string_view why, std::size_t at) {
  at = std::min(at, buf_.size());
  const std::int64_t line = 1 + lines_ + CountLines(buf_.data(), at);
  xls::Fail("The part \"%s\" is invalid: %s at line %d", {part_, why, line});
}

// For limits exceeded rather than syntax broken, so no line is named.
void TXmlStream::Bound(std::string_view why) { xls::Fail("The part \"%s\" is invalid: %s", {part_, why}); }

// A byte that is no character ends the decoded text; it is reported once everything
// before it has been parsed, so that a part fails at its first fault whatever the
// chunks it arrives in.
void TXmlStream::BadInput() { bad_input_ = true; }

void TXmlStream::Feed(const char* Data, std::size_t Size) {
  Decode(Data, Size, false);
  Parse(false);
  // Drops everything parsed, so buf_ keeps only an unfinished token or held-back text; scan_ is
  // shifted to stay on the same byte and the dropped lines are counted for Error.
  if (pos_ > 0) {
    lines_ += CountLines(buf_.data(), pos_);
    buf_.erase(0, pos_);
    scan_ = scan_ > pos_ ? scan_ - pos_ : 0;
    pos_ = 0;
  }
  // Reported only after parsing everything before the bad byte, so an earlier syntax fault is the
  // one named.
  if (bad_input_) Error(kInvalidToken, buf_.size());
  // After the compaction buf_ holds just one unfinished token, so its size bounds the longest tag,
  // comment or CDATA section.
  if (buf_.size() > kMaxXmlToken) Bound("a tag, comment or CDATA section is too long");
}

void TXmlStream::Finish() {
  Decode(nullptr, 0, true);
  // With bad input the parse is not treated as final, so a token cut off by the bad byte does not
  // fail as unclosed before the bad byte is reported.
  Parse(!bad_input_);
  if (bad_input_) Error(kInvalidToken, buf_.size());
  if (pos_ < buf_.size()) Error("unclosed token", pos_);
  // Fails when no element started or an element is still open at the end.
  if (!root_seen_ || !name_starts_.empty()) Error("no element found", buf_.size());
}

// ---- decoding into UTF-8 ----

void TXmlStream::Decode(const char* data, std::size_t size, bool last) {
  // Once a bad byte is found, later bytes are ignored until Feed or Finish reports it.
  if (bad_input_) return;
  // Until the encoding is settled, bytes gather in head_ and none are decoded.
  if (encoding_ == TEncoding::Unknown) {
    head_.append(data, size);
    const auto* h = reinterpret_cast<const unsigned char*>(head_.data());
    const std::size_t n = head_.size();
    std::size_t skip = 0;
    if (n >= 2 && h[0] == 0xFF && h[1] == 0xFE) {
      encoding_ = TEncoding::Utf16LE, skip = 2;
    } else if (n >= 2 && h[0] == 0xFE && h[1] == 0xFF) {
      encoding_ = TEncoding::Utf16BE, skip = 2;
    } else if (n >= 2 && h[0] == '<' && h[1] == 0) {
      encoding_ = TEncoding::Utf16LE;
    } else if (n >= 2 && h[0] == 0 && h[1] == '<') {
      encoding_ = TEncoding::Utf16BE;
    } else {
      if (n >= 3 && h[0] == 0xEF && h[1] == 0xBB && h[2] == 0xBF) skip = 3;
      const std::string_view rest(head_.data() + std::min(skip, n), n - std::min(skip, n));
      // An 8-bit declaration may name the encoding: wait for its end (it is short).
      constexpr std::string_view kDecl = "<?xml";
      // Also true while rest is a proper prefix of "<?xml": "<?x" may still turn out to be a
      // declaration, so decoding waits.
      const bool declared = rest.substr(0, kDecl.size()) == kDecl.substr(0, std::min(rest.size(), kDecl.size()));
      // Only the first kMaxDeclaration bytes are searched, so that the decision does not
      // depend on how much of the part has arrived.
      const auto end = declared ? rest.substr(0, kMaxDeclaration).find("?>") : std::string_view::npos;
      // Before the last chunk, waits for at least three bytes (enough to see a UTF-8 mark) and,
      // when a declaration is started, for its "?>" within the first kMaxDeclaration bytes; the
      // last chunk decides with whatever arrived.
      if (!last && (n < 3 || (declared && end == std::string_view::npos && rest.size() < kMaxDeclaration))) return;
      encoding_ = TEncoding::Utf8;
      if (end != std::string_view::npos) {
        const std::string_view name = DeclaredEncoding(rest.substr(0, end));
        // Latin-1 is decoded byte by byte; any other name apart from the UTF-8, ASCII and UTF-16
        // names fails. Reaching here means no UTF-16 pattern matched, so a part declaring UTF-16
        // is read as UTF-8.
        if (EqualsNoCase(name, "ISO-8859-1") || EqualsNoCase(name, "latin1")) {
          encoding_ = TEncoding::Latin1;
        } else if (!name.empty() && !EqualsNoCase(name, "UTF-8") && !EqualsNoCase(name, "US-ASCII") &&
                   !EqualsNoCase(name, "ASCII") && !EqualsNoCase(name, "UTF-16")) {
          Error("unknown encoding", 0);
        }
      }
    }
    if (encoding_ == TEncoding::Unknown) {
      if (!last) return;
      encoding_ = TEncoding::Utf8;
    }
    // head_ is emptied before the recursive call so that call, now with a known encoding, decodes
    // rather than gathers; the byte-order mark is dropped first.
    std::string head = std::move(head_);
    head_.clear();
    head.erase(0, std::min(skip, head.size()));
    Decode(head.data(), head.size(), last);
    return;
  }
  switch (encoding_) {
    case TEncoding::Utf16LE:
    case TEncoding::Utf16BE: DecodeUtf16(data, size, last); break;
    case TEncoding::Latin1:
      buf_.reserve(buf_.size() + size);
      for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        // Each Latin-1 byte is its own code point, so 0xE9 becomes C3 A9; only control characters
        // other than tab, LF and CR are refused.
        if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) return BadInput();
        AppendUtf8(buf_, c);
      }
      break;
    default: DecodeUtf8(data, size, last);
  }
}

// A cut-off character in carry_ is completed one byte at a time from the new chunk before the rest
// is checked in bulk.
void TXmlStream::DecodeUtf8(const char* data, std::size_t size, bool last) {
  // Complete a character cut off at the end of the previous chunk.
  while (!carry_.empty() && size > 0) {
    carry_ += *data++;
    --size;
    const int len = SequenceLength(static_cast<unsigned char>(carry_[0]));
    // Complete: validated as a whole and appended; a non-continuation byte arriving earlier makes
    // the sequence bad at once.
    if (carry_.size() == std::size_t(len)) {
      if (!ValidSequence(reinterpret_cast<const unsigned char*>(carry_.data()), len)) return BadInput();
      buf_ += carry_;
      carry_.clear();
    } else if ((static_cast<unsigned char>(carry_.back()) & 0xC0) != 0x80) {
      return BadInput();
    }
  }
  // The chunk ended before the character did: wait for more, unless no more will come.
  if (!carry_.empty()) {
    if (last) return BadInput();
    return;
  }
  bool incomplete = false;
  const std::size_t ok = ValidPrefix(reinterpret_cast<const unsigned char*>(data), size, &incomplete);
  buf_.append(data, ok);
  if (ok == size) return;
  // Stopped early either on an invalid byte or on a sequence cut off by the chunk's end; only the
  // latter is kept in carry_ for the next chunk.
  if (!incomplete || last) return BadInput();
  carry_.assign(data + ok, size - ok);
}

// carry_ holds an odd trailing byte or a high surrogate without its low half from the previous
// chunk, and is put in front of the new bytes.
void TXmlStream::DecodeUtf16(const char* data, std::size_t size, bool last) {
  std::string bytes;
  const char* p = data;
  std::size_t n = size;
  if (!carry_.empty()) {
    bytes = carry_ + std::string(data, size);
    carry_.clear();
    p = bytes.data();
    n = bytes.size();
  }
  const bool le = encoding_ == TEncoding::Utf16LE;
  auto unit = [&](std::size_t i) -> std::uint32_t {
    const auto a = static_cast<unsigned char>(p[i]), b = static_cast<unsigned char>(p[i + 1]);
    return le ? std::uint32_t(a | (b << 8)) : std::uint32_t((a << 8) | b);
  };
  buf_.reserve(buf_.size() + n);
  std::size_t i = 0;
  while (i + 1 < n) {
    std::uint32_t cp = unit(i);
    std::size_t used = 2;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // A high surrogate needs four bytes; with fewer left it is carried over whole.
      if (i + 3 >= n) break;  // the low half is in the next chunk
      const std::uint32_t lo = unit(i + 2);
      if (lo < 0xDC00 || lo > 0xDFFF) return BadInput();
      // E.g. D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
      used = 4;
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      // A low surrogate without a high one before it is bad.
      return BadInput();
    }
    if (!IsXmlChar(cp)) return BadInput();
    AppendUtf8(buf_, cp);
    i += used;
  }
  // Leftover odd byte or lone high surrogate: carried over, or bad when no more input will come.
  if (i < n) {
    if (last) return BadInput();
    carry_.assign(p + i, n - i);
  }
}

// ---- tokens ----

void TXmlStream::Parse(bool last) {
  // Stops when a token needs bytes not yet fed; pos_ then marks where the next call resumes.
  while (pos_ < buf_.size()) {
    const bool done = buf_[pos_] == '<' ? ParseMarkup(last) : ParseText(last);
    if (!done) break;
  }
}

bool TXmlStream::ParseText(bool last) {
  const char* base = buf_.data();
  const std::size_t n = buf_.size();
  // Cell texts are short: look at a few bytes before calling the library's search.
  const char* lt = nullptr;
  // Checks up to 32 bytes directly before falling back to memchr for the rest.
  for (std::size_t i = pos_; i < n && i < pos_ + 32; ++i)
    if (base[i] == '<') {
      lt = base + i;
      break;
    }
  if (!lt && n > pos_ + 32) lt = static_cast<const char*>(std::memchr(base + pos_ + 32, '<', n - pos_ - 32));
  std::size_t end = lt ? std::size_t(lt - base) : n;
  if (!lt && !last) {
    // Hold back what the next chunk may complete: a CR before its LF, an entity
    // reference before its ";".
    std::size_t hold = end;
    // A trailing CR is held because a following LF, possibly in the next chunk, must merge with it
    // into one line break.
    if (buf_[hold - 1] == '\r') --hold;
    const std::string_view run(base + pos_, hold - pos_);
    const auto amp = run.rfind('&');
    // (A reference longer than any is not held: reading it fails as in one piece.)
    if (amp != std::string_view::npos && run.find(';', amp) == std::string_view::npos && run.size() - amp <= 64)
      hold = pos_ + amp;
    end = hold;
    // Nothing can be delivered yet; returning false makes Parse wait for more bytes.
    if (end == pos_) return false;
  }
  const std::string_view raw(base + pos_, end - pos_);
  // Outside the root only blanks may appear: "abc" before the root is a syntax error and after it
  // is junk.
  if (name_starts_.empty()) {
    const auto junk = std::find_if(raw.begin(), raw.end(), [](char c) { return !IsBlank(c); });
    if (junk != raw.end())
      Error(root_closed_ ? "junk after document element" : "syntax error", pos_ + std::size_t(junk - raw.begin()));
  } else if (handler_.WantText()) {
    DeliverText(raw, pos_);
  }
  pos_ = end;
  return true;
}

void TXmlStream::DeliverText(std::string_view raw, std::size_t at) {
  // Without references or CRs the raw bytes in buf_ are passed as they are.
  if (FindIf(raw, 0, TextSpecial) == std::string_view::npos) return handler_.Text(raw);
  scratch_.clear();
  Resolve(raw, scratch_, false, at);
  handler_.Text(scratch_);
}

// Appends raw to out with references resolved and line breaks normalised: in text CR and CR LF
// become LF; in attributes they become one space, as do tab and LF.
void TXmlStream::Resolve(std::string_view raw, std::string& out, bool attribute, std::size_t at) {
  std::size_t i = 0;
  while (i < raw.size()) {
    const std::size_t next = attribute ? FindIf(raw, i, AttributeSpecial) : FindIf(raw, i, TextSpecial);
    if (next == std::string_view::npos) {
      out.append(raw.substr(i));
      break;
    }
    out.append(raw.substr(i, next - i));
    const char c = raw[next];
    i = next + 1;
    if (c == '\r') {
      out += attribute ? ' ' : '\n';
      if (i < raw.size() && raw[i] == '\n') ++i;
      continue;
    }
    if (c != '&') {
      out += ' ';
      continue;
    }
    const auto semi = raw.find(';', i);
    // A reference needs its ";" within 64 bytes of the "&".
    if (semi == std::string_view::npos || semi - i > 64) Error(kInvalidToken, at + next);
    const std::string_view ref = raw.substr(i, semi - i);
    i = semi + 1;
    if (!ref.empty() && ref[0] == '#') {
      // Only a lowercase "x" marks hexadecimal, so "&#x41;" gives "A" while "&#X41;" fails.
      const bool hex = ref.size() > 1 && ref[1] == 'x';
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      if (digits.empty()) Error(kInvalidToken, at + next);
      std::uint64_t cp = 0;
      for (char d : digits) {
        int v = -1;
        if (d >= '0' && d <= '9') v = d - '0';
        else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
        if (v < 0) Error(kInvalidToken, at + next);
        cp = cp * (hex ? 16 : 10) + std::uint64_t(v);
        // Checked after each digit, so a long run of digits cannot overflow cp.
        if (cp > 0x10FFFF) Error("reference to invalid character number", at + next);
      }
      // E.g. "&#0;" and "&#xFFFE;" fail here.
      if (!IsXmlChar(std::uint32_t(cp))) Error("reference to invalid character number", at + next);
      AppendUtf8(out, std::uint32_t(cp));
    } else if (ref == "lt") {
      out += '<';
    } else if (ref == "gt") {
      out += '>';
    } else if (ref == "amp") {
      out += '&';
    } else if (ref == "quot") {
      out += '"';
    } else if (ref == "apos") {
      out += '\'';
    } else {
      // A well-formed name that is not one of the five predefined entities is reported as
      // undefined; anything else as a bad token.
      Error(IsName(ref) ? "undefined entity" : kInvalidToken, at + next);
    }
  }
}

bool TXmlStream::ParseMarkup(bool last) {
  const std::size_t p = pos_;
  const std::string_view rest(buf_.data() + p, buf_.size() - p);
  // Before the last chunk, a token cut off waits for more bytes; in the last it fails.
  auto incomplete = [&]() {
    if (last) Error("unclosed token", p);
    return false;
  };
  // Each completed token clears the saved search position and quote state for the next.
  auto finished = [&](std::size_t next) {
    pos_ = next;
    scan_ = 0;
    quote_ = 0;
    return true;
  };
  if (rest.size() < 2) return incomplete();
  if (rest[1] == '!') {
    auto startsWith = [&](std::string_view s) { return rest.substr(0, s.size()) == s; };
    auto couldBe = [&](std::string_view s) { return rest.size() < s.size() && s.substr(0, rest.size()) == rest; };
    if (startsWith("<!--")) {
      const std::size_t from = std::max(std::size_t(4), scan_ > p ? scan_ - p : 0);
      const auto close = rest.find("-->", from);
      if (close == std::string_view::npos) {
        // The search resumes two bytes before the end, so a "-->" split across chunks is still
        // found: with rest "<!-- a --" (9 bytes) the next search starts at 7.
        scan_ = p + std::max(from, rest.size() >= 2 ? rest.size() - 2 : 0);
        return incomplete();
      }
      return finished(p + close + 3);
    }
    if (startsWith("<![CDATA[")) {
      const std::size_t from = std::max(std::size_t(9), scan_ > p ? scan_ - p : 0);
      const auto close = rest.find("]]>", from);
      if (close == std::string_view::npos) {
        // The same resumption as for comments, two bytes back, so a "]]>" split across chunks is
        // found.
        scan_ = p + std::max(from, rest.size() >= 2 ? rest.size() - 2 : 0);
        return incomplete();
      }
      const std::string_view text = rest.substr(9, close - 9);
      // CDATA counts as text, so it is refused outside the root.
      if (name_starts_.empty()) Error(root_closed_ ? "junk after document element" : "syntax error", p);
      if (handler_.WantText()) {
        // CDATA holds no references; only CR and CR LF are turned into LF.
        if (text.find('\r') == std::string_view::npos) {
          handler_.Text(text);
        } else {
          scratch_.clear();
          for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r') {
              scratch_ += text[i];
              continue;
            }
            scratch_ += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
          }
          handler_.Text(scratch_);
        }
      }
      return finished(p + close + 3);
    }
    // No document type declaration is allowed, so the five predefined entities are the only named
    // ones.
    if (startsWith("<!DOCTYPE")) Bound("a document type declaration is not allowed");
    // A prefix such as "<!-" or "<![CD" may still grow into an allowed construct, so it waits.
    if (couldBe("<!--") || couldBe("<![CDATA[") || couldBe("<!DOCTYPE")) return incomplete();
    Error(kInvalidToken, p);
  }
  if (rest[1] == '?') {
    const std::size_t from = std::max(std::size_t(2), scan_ > p ? scan_ - p : 0);
    const auto close = rest.find("?>", from);
    if (close == std::string_view::npos) {
      // One byte back, so a "?>" split across chunks is found next time.
      scan_ = p + std::max(from, rest.size() - 1);
      return incomplete();
    }
    // The target, up to the first blank or "?", must be a name after its prefix; the XML
    // declaration passes as the target "xml".
    if (!IsName(LocalName(rest.substr(2, std::min(close - 2, rest.find_first_of(" \t\r\n?", 2) - 2)))))
      Error(kInvalidToken, p);
    return finished(p + close + 2);
  }
  // A tag: find its ">" outside quoted attribute values.
  std::size_t i = std::max(p + 1, scan_);
  char q = scan_ > p ? quote_ : 0;
  const char* base = buf_.data();
  const std::size_t n = buf_.size();
  std::size_t gt = std::string::npos;
  while (i < n) {
    if (q) {
      while (i < n && base[i] != q) ++i;
      if (i == n) break;
      ++i;
      q = 0;
      continue;
    }
    const char c = base[i];
    if (c == '>') {
      gt = i;
      break;
    }
    if (c == '"' || c == '\'') q = c;
    else if (c == '<') Error(kInvalidToken, i);
    ++i;
  }
  if (gt == std::string::npos) {
    scan_ = i;
    quote_ = q;
    return incomplete();
  }
  if (rest[1] == '/') EndTag(p + 2, gt);
  else StartTag(p + 1, gt);
  return finished(gt + 1);
}

void TXmlStream::StartTag(std::size_t begin, std::size_t end) {
  const std::string_view tag(buf_.data() + begin, end - begin);
  // A tag ending in "/" is an empty element and gets start and end events at once.
  const bool empty = !tag.empty() && tag.back() == '/';
  const std::size_t stop = empty ? tag.size() - 1 : tag.size();
  std::size_t i = 0;
  while (i < stop && !IsBlank(tag[i])) ++i;
  const std::string_view name = tag.substr(0, i);
  if (!IsName(name)) Error(kInvalidToken, begin);
  if (name_starts_.empty() && root_closed_) Error("junk after document element", begin);
  // Depth is bounded by kMaxXmlDepth, counting open elements.
  if (name_starts_.size() >= std::size_t(kMaxXmlDepth)) Bound("elements nested too deeply");

  // attributes_ holds views into buf_ or scratch_, both reused for the next tag and changed by the
  // next Feed, so a handler must copy what it keeps.
  attributes_.clear();
  attribute_spans_.clear();
  scratch_.clear();
  for (;;) {
    const std::size_t before = i;
    while (i < stop && IsBlank(tag[i])) ++i;
    if (i >= stop) break;
    // Attributes must be separated by blanks: a="1"b="2" fails here.
    if (i == before) Error(kInvalidToken, begin + i);
    const std::size_t nameStart = i;
    while (i < stop && tag[i] != '=' && !IsBlank(tag[i])) ++i;
    const std::string_view attrName = tag.substr(nameStart, i - nameStart);
    if (!IsName(attrName)) Error(kInvalidToken, begin + nameStart);
    while (i < stop && IsBlank(tag[i])) ++i;
    if (i >= stop || tag[i] != '=') Error(kInvalidToken, begin + i);
    ++i;
    while (i < stop && IsBlank(tag[i])) ++i;
    if (i >= stop || (tag[i] != '"' && tag[i] != '\'')) Error(kInvalidToken, begin + i);
    const char q = tag[i];
    std::size_t close = i + 1;
    bool special = false;
    for (; close < stop && tag[close] != q; ++close) {
      const unsigned char c = static_cast<unsigned char>(tag[close]);
      if (c == '<') Error(kInvalidToken, begin + close);
      special = special || AttributeSpecial(c);
    }
    if (close >= stop) Error(kInvalidToken, begin + i);
    const std::string_view raw = tag.substr(i + 1, close - i - 1);
    // A value with no reference or control byte is passed as a view into buf_.
    if (!special) {
      attributes_.push_back({LocalName(attrName), raw});
    } else {
      // Resolved values are appended to scratch_ and only their offsets recorded, since scratch_
      // may reallocate as later values grow it, which would leave earlier views dangling.
      const std::size_t from = scratch_.size();
      Resolve(raw, scratch_, true, begin + i);
      attribute_spans_.emplace_back(attributes_.size(), from);
      attributes_.push_back({LocalName(attrName), std::string_view()});
    }
    i = close + 1;
  }
  // Values resolved into the scratch buffer, placed now that it no longer moves.
  for (std::size_t k = 0; k < attribute_spans_.size(); ++k) {
    const std::size_t from = attribute_spans_[k].second;
    // Each resolved value ends where the next begins, the last at the end of scratch_.
    const std::size_t to = k + 1 < attribute_spans_.size() ? attribute_spans_[k + 1].second : scratch_.size();
    attributes_[attribute_spans_[k].first].Value = std::string_view(scratch_.data() + from, to - from);
  }

  root_seen_ = true;
  const std::string_view local = LocalName(name);
  // Only elements left open are pushed: the full qualified name goes onto names_, its start onto
  // name_starts_.
  if (!empty) {
    name_starts_.push_back(std::uint32_t(names_.size()));
    names_.append(name);
  }
  handler_.StartElement(local, TXmlAttributes(attributes_.data(), attributes_.size()));
  // A self-closing element at depth zero is the whole root, so the document element is then
  // closed.
  if (empty) {
    handler_.EndElement(local);
    if (name_starts_.empty()) root_closed_ = true;
  }
}

void TXmlStream::EndTag(std::size_t begin, std::size_t end) {
  // Blanks before ">" are allowed, as in "</row >".
  std::string_view name(buf_.data() + begin, end - begin);
  while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  if (name_starts_.empty()) Error(root_closed_ ? "junk after document element" : "mismatched tag", begin);
  const std::size_t start = name_starts_.back();
  // The full qualified name must match the innermost open element, so "</x:a>" does not close
  // "<a>".
  if (!SameName(std::string_view(names_).substr(start), name)) Error("mismatched tag", begin);
  name_starts_.pop_back();
  // names_ is cut back to the start of the popped name, keeping the stack packed.
  names_.resize(start);
  // The name still lives in buf_, which the handler cannot change.
  handler_.EndElement(LocalName(name));
  if (name_starts_.empty()) root_closed_ = true;
}

}  // namespace xlsx
