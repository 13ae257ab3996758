#include "xls/render/number_pattern.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace xls::render {
namespace {

using TKind = TNumToken::TKind;

// |v| = 0.Digits x 10^Exponent with 15 significant digits (Count of them kept, trailing
// zeros dropped). Spreadsheets show no more than 15 digits, so rounding works on these.
struct TDecimal {
  char Digits[17];
  int Count = 0;
  int Exponent = 0;
};

TDecimal ToDecimal(double v) {
  TDecimal d;
  v = std::fabs(v);
  if (v == 0.0) return d;
  char buf[40];
  if (v < 1e15 && v == std::floor(v)) {
    // Whole numbers (postcodes, phone numbers) are exact in fewer than 16 digits.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(v));
    (void)ec;
    d.Exponent = static_cast<int>(end - buf);
    for (const char* p = buf; p < end; ++p) d.Digits[d.Count++] = *p;
    while (d.Count > 0 && d.Digits[d.Count - 1] == '0') --d.Count;
    return d;
  }
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  if (ec != std::errc()) return d;
  // buf = "d.dddddddddddddde+XX"
  const char* p = buf;
  d.Digits[d.Count++] = *p++;
  if (p < end && *p == '.') ++p;
  while (p < end && *p >= '0' && *p <= '9' && d.Count < 16) d.Digits[d.Count++] = *p++;
  int exp = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    std::from_chars(*p == '+' ? p + 1 : p, end, exp);
  }
  d.Exponent = exp + 1;
  while (d.Count > 0 && d.Digits[d.Count - 1] == '0') --d.Count;
  return d;
}

// Rounds 0.Digits x 10^Exponent to Frac decimals (half away from zero) and returns the
// integer digits (no leading zeros, empty for zero) and exactly Frac fraction digits.
void RoundTo(const TDecimal& d, int Frac, std::string& IntPart, std::string& FracPart) {
  IntPart.clear();
  FracPart.clear();
  if (d.Count == 0) {
    FracPart.assign(static_cast<std::size_t>(Frac), '0');
    return;
  }
  auto digitAt = [&](long i) -> char { return i >= 0 && i < d.Count ? d.Digits[i] : '0'; };
  const long intLen = std::max<long>(d.Exponent, 0);
  std::string all;
  all.reserve(static_cast<std::size_t>(intLen + Frac + 1));
  for (long i = 0; i < intLen; ++i) all += digitAt(i);
  // Fraction digit j has the place value 10^-(j+1), which is digit Exponent + j.
  for (long j = 0; j < Frac; ++j) all += digitAt(d.Exponent + j);
  const long next = d.Exponent + Frac;
  if (digitAt(next) >= '5' && next >= 0) {
    long i = static_cast<long>(all.size()) - 1;
    for (; i >= 0; --i) {
      if (all[i] == '9') {
        all[i] = '0';
      } else {
        ++all[i];
        break;
      }
    }
    if (i < 0) all.insert(all.begin(), '1');
  }
  const std::size_t split = all.size() - static_cast<std::size_t>(Frac);
  IntPart.assign(all, 0, split);
  FracPart.assign(all, split, std::string::npos);
  const auto nz = IntPart.find_first_not_of('0');
  IntPart.erase(0, nz == std::string::npos ? IntPart.size() : nz);
}

bool AllZero(std::string_view s) { return s.find_first_not_of('0') == std::string_view::npos; }

}  // namespace

void TNumberPattern::AddLiteral(std::string_view Text) {
  if (Text.empty()) return;
  if (!Tokens.empty() && Tokens.back().Kind == TKind::Literal) {
    Tokens.back().Text += Text;
  } else {
    Tokens.push_back({TKind::Literal, std::string(Text)});
  }
}

void TNumberPattern::Parse(std::string_view p) {
  Tokens.reserve(Tokens.size() + p.size());
  bool afterExponent = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    switch (c) {
      case '0':
      case '#':
        if (afterExponent) {
          AddLiteral(p.substr(i, 1));
        } else {
          Tokens.push_back({c == '0' ? TKind::Zero : TKind::Hash, std::string(1, c)});
        }
        break;
      case '.':
        Tokens.push_back({TKind::Point, "."});
        break;
      case ',':
        Thousands = true;
        Tokens.push_back({TKind::Comma, ","});
        break;
      case 'E':
      case 'e':
        if (i + 1 < p.size() && (p[i + 1] == '+' || p[i + 1] == '-')) {
          TNumToken t{TKind::Exponent, std::string(p.substr(i, 2))};
          i += 1;
          while (t.ExponentDigits < 4 && i + 1 < p.size() && p[i + 1] == '0') {
            ++t.ExponentDigits;
            ++i;
          }
          Tokens.push_back(std::move(t));
          afterExponent = true;
        } else {
          AddLiteral(p.substr(i, 1));
        }
        break;
      case '"':
      case '\'': {
        const auto close = p.find(c, i + 1);
        const auto stop = close == std::string_view::npos ? p.size() : close;
        AddLiteral(p.substr(i + 1, stop - i - 1));
        i = stop;
        break;
      }
      default:
        AddLiteral(p.substr(i, 1));
    }
  }
}

bool TNumberPattern::HasDigits() const {
  return std::any_of(Tokens.begin(), Tokens.end(),
                     [](const TNumToken& t) { return t.Kind == TKind::Zero || t.Kind == TKind::Hash; });
}

namespace {

// A pattern of digit placeholders only ("00000", "0#########") and a whole number below
// 10^15: the number's digits right-aligned on the placeholders, a "0" shown where a
// placeholder has no digit, the digits beyond the placeholders in front. The general
// path below gives the same text; this one builds it in place.
bool PlainDigits(double Value, const TNumberPattern& Pattern, std::string& Out) {
  const double magnitude = std::fabs(Value);
  if (Pattern.Thousands || !(magnitude < 1e15) || magnitude != std::floor(magnitude)) return false;
  const auto& tokens = Pattern.Tokens;
  if (tokens.empty() || tokens.size() > 64) return false;
  for (const TNumToken& t : tokens)
    if (t.Kind != TKind::Zero && t.Kind != TKind::Hash) return false;
  char digits[24];
  std::size_t shown = 0;
  if (magnitude > 0)
    shown = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(magnitude)).ptr - digits);
  char out[96];
  std::size_t n = 0;
  if (Value < 0 && shown > 0) out[n++] = '-';
  const std::size_t places = tokens.size();
  const std::size_t extra = shown > places ? shown - places : 0;
  for (std::size_t i = 0; i < extra; ++i) out[n++] = digits[i];
  for (std::size_t p = 0; p < places; ++p) {
    const std::size_t pos = places - 1 - p;  // counted from the units digit
    if (pos < shown)
      out[n++] = digits[shown - 1 - pos];
    else if (tokens[p].Kind == TKind::Zero)
      out[n++] = '0';
  }
  Out.assign(out, n);
  return true;
}

}  // namespace

std::string FormatNumber(double Value, const TNumberPattern& Pattern, const TFormatSettings& Settings) {
  const auto& tokens = Pattern.Tokens;
  if (!std::isfinite(Value)) return FloatToText(Value, Settings);
  if (std::string plain; PlainDigits(Value, Pattern, plain)) return plain;

  // Where the integer part, the fraction and the exponent begin.
  std::size_t point = tokens.size(), exponent = tokens.size();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].Kind == TKind::Point && point == tokens.size() && exponent == tokens.size()) point = i;
    if (tokens[i].Kind == TKind::Exponent && exponent == tokens.size()) exponent = i;
  }
  const std::size_t intEnd = std::min(point, exponent);
  int intPlaces = 0, fracPlaces = 0;
  int lastFracZero = -1;  // index of the last "0" among the fraction placeholders
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const bool digit = tokens[i].Kind == TKind::Zero || tokens[i].Kind == TKind::Hash;
    if (!digit || i >= exponent) continue;
    if (i < intEnd) {
      ++intPlaces;
    } else {
      if (tokens[i].Kind == TKind::Zero) lastFracZero = fracPlaces;
      ++fracPlaces;
    }
  }
  if (intPlaces + fracPlaces == 0) {
    // Nothing to place digits in (", " between a day and a year): every character shows
    // as it is written.
    std::string out;
    for (const TNumToken& t : tokens) {
      out += t.Text;
      if (t.Kind == TKind::Exponent) out.append(static_cast<std::size_t>(t.ExponentDigits), '0');
    }
    return out;
  }

  std::string intDigits, fracDigits;
  int exp10 = 0;
  const double magnitude = std::fabs(Value);
  if (exponent == tokens.size() && fracPlaces == 0 && magnitude < 1e15 && magnitude == std::floor(magnitude)) {
    // A whole number shown without decimals (postcodes, phone numbers): its digits as
    // they are, nothing to round.
    if (magnitude > 0) {
      char buf[24];
      const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(magnitude));
      intDigits.assign(buf, r.ptr);
    }
  } else if (const TDecimal dec = ToDecimal(Value); exponent < tokens.size()) {
    const int lead = std::max(intPlaces, 1);
    TDecimal m = dec;
    if (dec.Count > 0) {
      exp10 = dec.Exponent - lead;
      m.Exponent = lead;
    }
    RoundTo(m, fracPlaces, intDigits, fracDigits);
    if (static_cast<int>(intDigits.size()) > lead) {
      // Rounded up to the next power of ten: 9.99 -> 10.0 becomes 1.00 with exponent + 1.
      fracDigits.insert(fracDigits.begin(), intDigits.back());
      intDigits.pop_back();
      if (!fracDigits.empty()) fracDigits.pop_back();
      ++exp10;
    }
  } else {
    RoundTo(dec, fracPlaces, intDigits, fracDigits);
  }

  std::string out;
  out.reserve(tokens.size() + intDigits.size() + 8);
  if (Value < 0 && !(intDigits.empty() && AllZero(fracDigits))) out += '-';

  // Digit positions are counted from the units digit (0) leftwards; grouping puts a
  // separator after every digit whose position is a positive multiple of three.
  const bool group = Pattern.Thousands && !Settings.ThousandSeparator.empty();
  auto putDigit = [&](char d, int pos) {
    out += d;
    if (group && pos > 0 && pos % 3 == 0) out += Settings.ThousandSeparator;
  };
  const int shown = static_cast<int>(intDigits.size());
  auto putIntDigits = [&](int from, int to) {  // positions from..to, descending
    for (int pos = from; pos >= to; --pos) putDigit(intDigits[static_cast<std::size_t>(shown - 1 - pos)], pos);
  };

  int placeIndex = 0;  // integer placeholders seen so far
  int fracIndex = 0;
  const int fracShown = std::max(lastFracZero + 1, static_cast<int>(fracDigits.find_last_not_of('0') + 1));
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const TNumToken& t = tokens[i];
    switch (t.Kind) {
      case TKind::Zero:
      case TKind::Hash:
        if (i < intEnd) {
          const int pos = intPlaces - 1 - placeIndex;
          if (placeIndex == 0 && shown > intPlaces) putIntDigits(shown - 1, intPlaces);  // digits beyond the placeholders
          if (pos < shown) {
            putIntDigits(pos, pos);
          } else if (t.Kind == TKind::Zero) {
            putDigit('0', pos);
          }
          ++placeIndex;
        } else if (i < exponent) {
          if (fracIndex < fracShown) out += fracDigits[static_cast<std::size_t>(fracIndex)];
          ++fracIndex;
        } else {
          out += t.Text;
        }
        break;
      case TKind::Point:
        if (i == point) {
          if (intPlaces == 0) putIntDigits(shown - 1, 0);
          // "#.##" shows 5 as "5": the separator only comes with fraction digits.
          if (fracShown > 0) out += Settings.DecimalSeparator;
        } else {
          out += '.';
        }
        break;
      case TKind::Exponent:
        if (i == exponent) {
          if (intPlaces == 0 && point > exponent) putIntDigits(shown - 1, 0);
          out += t.Text[0];
          if (exp10 < 0) {
            out += '-';
          } else if (t.Text[1] == '+') {
            out += '+';
          }
          std::string e = std::to_string(exp10 < 0 ? -exp10 : exp10);
          if (static_cast<int>(e.size()) < t.ExponentDigits) out.append(t.ExponentDigits - e.size(), '0');
          out += e;
        } else {
          out += t.Text;
          out.append(static_cast<std::size_t>(t.ExponentDigits), '0');
        }
        break;
      case TKind::Literal:
        out += t.Text;
        break;
      case TKind::Comma:
        break;
    }
  }
  return out;
}

std::string FormatNumberPattern(double Value, std::string_view Pattern, const TFormatSettings& Settings) {
  TNumberPattern p;
  p.Parse(Pattern);
  return FormatNumber(Value, p, Settings);
}

std::string FloatToText(double Value, const TFormatSettings& Settings) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  if (Value == 0.0) return "0";
  std::string out;
  if (Value < 0) out += '-';
  // Whole numbers below 10^15 are the common case (postcodes, phone numbers).
  const double a = std::fabs(Value);
  if (a < 1e15 && a == std::floor(a)) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(a));
    (void)ec;
    out.append(buf, end);
    return out;
  }
  const TDecimal d = ToDecimal(Value);
  const int e = d.Exponent - 1;  // exponent of the first digit
  if (e >= 15 || a < 1e-5) {
    out += d.Digits[0];
    if (d.Count > 1) {
      out += Settings.DecimalSeparator;
      out.append(d.Digits + 1, d.Digits + d.Count);
    }
    out += 'E';
    out += std::to_string(e);
    return out;
  }
  if (e < 0) {
    out += '0';
    out += Settings.DecimalSeparator;
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out.append(d.Digits, d.Digits + d.Count);
    return out;
  }
  for (int i = 0; i <= e; ++i) out += i < d.Count ? d.Digits[i] : '0';
  if (d.Count > e + 1) {
    out += Settings.DecimalSeparator;
    out.append(d.Digits + e + 1, d.Digits + d.Count);
  }
  return out;
}

}  // namespace xls::render
