/*
 * Turns bytes in a named character set into well-formed UTF-8. Decode canonicalises the name and
 * handles UTF-8, Windows-1252, ASCII and Latin-1 itself. Other names go to iconv through
 * ConvertWithIconv, and Windows-1252 is the fallback when that returns false. SequenceLength is
 * the UTF-8 check shared by IsValidUtf8 and SanitizeUtf8. The decoder keeps one iconv descriptor
 * with the raw name it was opened for and reopens it only when the name changes.
 */
#include "vcard/charset.h"

#include <cerrno>
#include <cstring>

#include "vcard/code_page.h"

namespace vcard {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Character set names compared as their letters and digits only, upper-cased, so that
// "utf-8", "UTF8" and "Utf_8" are one name.
std::string CanonicalName(std::string_view name) {
  std::string out;
  for (char c : name)
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) out += Upper(c);
  return out;
}

// Length of the well-formed UTF-8 sequence at pos, or 0.
std::size_t SequenceLength(std::string_view s, std::size_t pos) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = at(pos);
  if (b0 < 0x80) return 1;
  std::size_t n;
  char32_t cp, min;
  // Continuation bytes (0x80-0xBF) and 0xF8 and above match no lead pattern and give 0; min
  // rejects overlong forms, e.g. C0 80 yields cp 0, which is below 0x80.
  if ((b0 & 0xE0) == 0xC0) n = 2, cp = b0 & 0x1F, min = 0x80;
  else if ((b0 & 0xF0) == 0xE0) n = 3, cp = b0 & 0x0F, min = 0x800;
  else if ((b0 & 0xF8) == 0xF0) n = 4, cp = b0 & 0x07, min = 0x10000;
  else return 0;
  // A sequence cut off by the end of the text counts as malformed.
  if (s.size() - pos < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    const unsigned char b = at(pos + i);
    if ((b & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b & 0x3F);
  }
  // Surrogate code points and values past U+10FFFF are not valid in UTF-8 even when the bytes are
  // shaped right.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    // Runs of ASCII are the common case.
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t n = SequenceLength(bytes, pos);
    if (n == 0) return false;
    pos += n;
  }
  return true;
}


std::string SanitizeUtf8(std::string_view bytes) {
  // Valid input is copied unchanged, skipping the byte-by-byte rebuild.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t n = SequenceLength(bytes, pos);
    // Each bad byte becomes one U+FFFD and scanning resumes at the next byte, e.g. a lone E2
    // before "A" gives U+FFFD then "A".
    if (n == 0) {
      AppendUtf8(out, 0xFFFD);
      ++pos;
    } else {
      out.append(bytes.substr(pos, n));
      pos += n;
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    // E.g. the bytes 41 00 read little-endian give the code unit 0x0041.
    return big_endian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t u = unit(i);
    // A high surrogate pairs only when a full second unit follows, i.e. four bytes remain from i.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // E.g. D83D DC00 gives 0x10000 + (0x3D << 10) + 0 = 0x1F400.
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD there
  }
  // The loop stops with i short of the end only when one odd byte is left.
  if (i < bytes.size()) AppendUtf8(out, 0xFFFD);
  return out;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) AppendUtf8(out, FromWindows1252(static_cast<unsigned char>(c)));
  return out;
}

TCharsetDecoder::~TCharsetDecoder() {
  if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
}

std::string TCharsetDecoder::Decode(std::string_view bytes, std::string_view charset) {
  const std::string name = CanonicalName(charset);
  // No named character set is read as UTF-8.
  if (name == "UTF8" || name.empty()) return SanitizeUtf8(bytes);
  if (name == "WINDOWS1252" || name == "CP1252" || name == "USASCII" || name == "ASCII") return Windows1252ToUtf8(bytes);
  if (name == "ISO88591" || name == "LATIN1" || name == "ISOLATIN1") {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    // Latin-1 bytes are their own code points, so each byte is appended as a code point.
    for (char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
  }
  std::string out;
  if (ConvertWithIconv(bytes, charset, out)) return out;
  return Windows1252ToUtf8(bytes);
}

bool TCharsetDecoder::ConvertWithIconv(std::string_view bytes, std::string_view charset, std::string& out) {
  // Only plausible names reach iconv.
  if (charset.size() > 40) return false;
  for (char c : charset)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' ||
          c == '.' || c == ':'))
      return false;
  const std::string name(charset);
  // A failed open is remembered as well: the same unknown name again finds cd_ at -1 and returns
  // false without calling iconv_open.
  if (name != open_name_) {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    open_name_ = name;
    cd_ = iconv_open("UTF-8", name.c_str());
  }
  if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
  // Resets the shift state left by an earlier call on the reused descriptor.
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  out.clear();
  // iconv advances a non-const char pointer, so the input is copied into a writable string.
  std::string in(bytes);
  char* src = in.data();
  std::size_t src_left = in.size();
  char buffer[1024];
  while (src_left > 0) {
    char* dst = buffer;
    std::size_t dst_left = sizeof buffer;
    const std::size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    if (r == static_cast<std::size_t>(-1)) {
      // E2BIG only means the 1024-byte buffer filled; its content is already appended, so the loop
      // goes on with an empty buffer.
      if (errno == E2BIG) continue;
      // An invalid or truncated sequence: one replacement character, then go on.
      AppendUtf8(out, 0xFFFD);
      ++src;
      --src_left;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* dst = buffer;
  std::size_t dst_left = sizeof buffer;
  // A call with no input lets a stateful converter write its closing shift sequence.
  iconv(cd_, nullptr, nullptr, &dst, &dst_left);
  out.append(buffer, static_cast<std::size_t>(dst - buffer));
  // Passes the output through SanitizeUtf8 so the result is well-formed UTF-8 whatever the
  // converter produced.
  out = SanitizeUtf8(out);
  return true;
}

}  // namespace vcard
