#include "xls/render/format_render.h"

#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "xls/render/date_pattern.h"
#include "xls/render/number_pattern.h"

namespace xls {
namespace {

using render::FormatDatePattern;
using render::FormatNumber;
using render::TNumberPattern;

constexpr int kMaxSections = 4;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

bool StartsWithNoCase(std::string_view s, std::size_t i, std::string_view what) {
  return i <= s.size() && s.size() - i >= what.size() && EqualsNoCase(s.substr(i, what.size()), what);
}

bool ContainsNoCase(std::string_view s, std::string_view what) {
  for (std::size_t i = 0; i + what.size() <= s.size(); ++i)
    if (StartsWithNoCase(s, i, what)) return true;
  return false;
}

// Length of the UTF-8 character starting at s[i] (1 for a stray continuation byte),
// never reaching past the end.
std::size_t CharLen(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  std::size_t k = 1;
  while (k < n && i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80) ++k;
  return k;
}

// ---- Sections and conditions ----------------------------------------------------------

struct TSections {
  std::string_view Text[kMaxSections];
  TResultCondition Cond[kMaxSections];
  int Count = 0;
};

bool ParseInvariantNumber(std::string_view t, double& out) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  bool neg = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    neg = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty() || !((t.front() >= '0' && t.front() <= '9') || t.front() == '.')) return false;
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return false;
  out = neg ? -v : v;
  return true;
}

// A condition "[<op><number>]" as written: the operator and its number.
struct TCondition {
  bool Valid = false;
  char Op[3] = {};  // "<", "<=", "<>", "=", ">", ">="
  double Number = 0;
};

// Reads a condition whose "[" is at f[i] and "]" at f[close].
TCondition ReadCondition(std::string_view f, std::size_t i, std::size_t close) {
  TCondition c;
  std::size_t p = i + 1;
  const char a = f[p++];
  if (a != '<' && a != '=' && a != '>') return c;
  std::string op(1, a);
  if (p < close && (f[p] == '=' || f[p] == '>')) op += f[p++];
  if (op != "<" && op != "<=" && op != "<>" && op != "=" && op != ">" && op != ">=") return c;
  if (!ParseInvariantNumber(f.substr(p, close - p), c.Number)) return c;
  c.Op[0] = op[0];
  c.Op[1] = op.size() > 1 ? op[1] : '\0';
  c.Valid = true;
  return c;
}

// How a condition applies to x.
void ApplyCondition(const TCondition& k, double x, TResultCondition& c) {
  if (!k.Valid) return;
  const std::string_view op(k.Op);
  const double e = k.Number;
  bool holds = false;
  if (op == "=") {
    holds = x == e;
    c.SupressNeg = true;
    c.SupressNegComp = false;
  } else if (op == "<>") {
    holds = x != e;
    c.SupressNeg = false;
    c.SupressNegComp = true;
  } else if (op[0] == '<') {
    holds = op == "<" ? x < e : x <= e;
    c.SupressNeg = e <= 0;
    c.SupressNegComp = true;
  } else {
    holds = op == ">" ? x > e : x >= e;
    c.SupressNeg = false;
    c.SupressNegComp = e <= 0;
  }
  c.Assigned = true;
  c.Complement = !holds;
}

// A format cut into its sections, each with the first condition it carries; the same
// for every value.
struct TSplitFormat {
  std::string_view Text[kMaxSections];
  TCondition Cond[kMaxSections];
  int Count = 0;
};

TSplitFormat SplitFormat(std::string_view f) {
  TSplitFormat s;
  std::size_t begin = 0, i = 0;
  bool quoted = false;
  // Past the last "]" no bracket can close: "[[[[..." must not search to the end each time.
  const std::size_t lastClose = f.rfind(']');
  while (i < f.size()) {
    const char c = f[i];
    if (quoted) {
      if (c == '"') quoted = false;
      ++i;
    } else if (c == '"') {
      quoted = true;
      ++i;
    } else if (c == '\\') {
      i += 2;
    } else if (c == '[' && f.size() - i > 2) {
      const auto close = lastClose == std::string_view::npos || lastClose < i ? std::string_view::npos : f.find(']', i + 1);
      if (close == std::string_view::npos) {
        ++i;
        continue;
      }
      if (!s.Cond[s.Count].Valid) s.Cond[s.Count] = ReadCondition(f, i, close);
      i = close + 1;
    } else if (c == ';') {
      s.Text[s.Count++] = f.substr(begin, i - begin);
      begin = i + 1;
      if (s.Count == kMaxSections) return s;
      ++i;
    } else {
      ++i;
    }
  }
  s.Text[s.Count++] = f.substr(std::min(begin, f.size()));
  return s;
}

TSections Sections(const TSplitFormat& f, double x) {
  TSections s;
  s.Count = f.Count;
  for (int k = 0; k < f.Count; ++k) {
    s.Text[k] = f.Text[k];
    ApplyCondition(f.Cond[k], x, s.Cond[k]);
  }
  return s;
}

// The section that shows x (0-based), or -1 when none applies; Suppress tells whether
// the minus sign is dropped.
int ChooseSection(const TSections& s, double x, bool& Suppress) {
  Suppress = false;
  const int n = s.Count;
  int chosen = -1;
  for (int k = 0; k < n && chosen < 0; ++k) {
    if (s.Cond[k].Assigned && !s.Cond[k].Complement) {
      chosen = k;
      Suppress = s.Cond[k].SupressNeg;
    }
  }
  if (chosen < 0) {
    if (!s.Cond[0].Assigned && (x > 0 || n <= 1 || (x == 0 && n <= 2))) {
      chosen = 0;
    } else if (!s.Cond[1].Assigned && (x < 0 || n <= 2)) {
      chosen = 1;
      Suppress = n == 2 && s.Cond[0].Assigned ? s.Cond[0].SupressNegComp : true;
    } else {
      chosen = s.Cond[2].Assigned ? 3 : 2;
    }
  }
  return chosen < n ? chosen : -1;
}

// ---- Colour tags ----------------------------------------------------------------------

struct TColorTag {
  std::string_view Name;
  std::uint32_t Color;
};
constexpr TColorTag kColorTags[] = {
    {"Black", 0x000000}, {"Cyan", 0xFFFF00},  {"Blue", 0xFF0000},  {"Green", 0x008000},
    {"Magenta", 0xFF00FF}, {"Red", 0x0000FF}, {"White", 0xFFFFFF}, {"Yellow", 0x00FFFF},
};

// A colour tag opening the section: sets Color and returns the position after it.
std::size_t ApplyColorTag(std::string_view sec, std::uint32_t& Color) {
  if (sec.empty() || sec[0] != '[') return 0;
  const auto close = sec.find(']');
  if (close == std::string_view::npos) return 0;
  const auto name = sec.substr(1, close - 1);
  for (const auto& t : kColorTags) {
    if (t.Name == name) {
      Color = t.Color;
      return close + 1;
    }
  }
  return 0;
}

// ---- Raw value text -------------------------------------------------------------------

enum class TNumKind { Integer, Float, Date };

std::string RawNumberText(TNumKind kind, double v, std::int64_t iv, bool negate, const TFormatSettings& s) {
  switch (kind) {
    case TNumKind::Integer: {
      const bool neg = negate ? iv > 0 : iv < 0;
      std::uint64_t mag = iv < 0 ? 0 - static_cast<std::uint64_t>(iv) : static_cast<std::uint64_t>(iv);
      std::string out = neg ? "-" : "";
      out += std::to_string(mag);
      return out;
    }
    case TNumKind::Float:
      return render::FloatToText(negate ? -v : v, s);
    case TNumKind::Date: {
      auto t = FormatDatePattern("c", negate ? -v : v, s);
      return t ? std::move(*t) : std::string(kDateFailureText);
    }
  }
  return {};
}

// ---- Pattern runs ---------------------------------------------------------------------

bool IsLiteralChar(char c) {
  switch (c) {
    case ' ': case '!': case '$': case '&': case '\'': case '(': case ')': case '<':
    case '=': case '>': case '^': case '{': case '}': case '~':
      return true;
    default:
      return false;
  }
}

// Multi-byte characters shown as they stand: the acute accent, and currency signs.
// Spreadsheets accept currency signs unquoted ("#,##0.00 €" is the usual euro format in
// French workbooks) and show them literally; treating them as unknown would throw the
// whole format away and show the raw value. Returns the UTF-8 length, 0 for none.
std::size_t LiteralSymbolLen(std::string_view sec, std::size_t pos) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(sec[i]); };
  if (pos + 1 < sec.size() && b(pos) == 0xC2 && (b(pos + 1) == 0xB4 || (b(pos + 1) >= 0xA2 && b(pos + 1) <= 0xA5)))
    return 2;  // ´ ¢ £ ¤ ¥
  if (pos + 2 < sec.size() && b(pos) == 0xE2 && b(pos + 1) == 0x82 && b(pos + 2) >= 0xA0 && b(pos + 2) <= 0xBF)
    return 3;  // U+20A0..U+20BF: € and the other currency signs
  return 0;
}

// The literal step of a pass: one literal character, an escaped or repeated character,
// an underscore's blank, or a quoted text (an unterminated quote runs to the section's
// end). Appends what it shows to out and says whether it took anything.
bool TakeLiteral(std::string_view sec, std::size_t& pos, std::string& out) {
  const std::size_t size = sec.size();
  if (pos >= size) return false;
  const char c = sec[pos];
  if (IsLiteralChar(c)) {
    out += c;
    ++pos;
  } else if (const std::size_t n = LiteralSymbolLen(sec, pos)) {
    out.append(sec.substr(pos, n));
    pos += n;
  } else if (c == '\\' || c == '*' || c == '_') {
    if (pos + 1 < size) {
      const std::size_t n = CharLen(sec, pos + 1);
      out.append(c == '_' ? std::string_view(" ") : sec.substr(pos + 1, n));
      pos += 1 + n;
    } else {
      if (c == '_') out += ' ';
      pos = size;
    }
  } else if (c == '"') {
    const auto close = sec.find('"', pos + 1);
    const auto stop = close == std::string_view::npos ? size : close;
    out.append(sec.substr(pos + 1, stop - pos - 1));
    pos = close == std::string_view::npos ? size : close + 1;
  } else {
    return false;
  }
  return true;
}

bool IsDateRunChar(char c) {
  switch (Upper(c)) {
    case '.': case '/': case ':': case 'A': case 'C': case 'D': case 'H': case 'M':
    case 'N': case 'P': case 'Q': case 'S': case 'T': case 'W': case 'Y': case '\\':
      return true;
    default:
      return false;
  }
}

bool IsNumberRunChar(char c) {
  switch (c) {
    case ' ': case '"': case '#': case '%': case '*': case '+': case ',': case '-':
    case '.': case '0': case '?': case 'E': case 'e': case '\\':
      return true;
    default:
      return false;
  }
}

// Whether the section asks for a 12-hour clock anywhere (outside quotes and brackets):
// "h:mm AM/PM" reaches the date formatter as two runs, and the hour must still follow it.
bool HasAmPmCode(std::string_view sec) {
  for (std::size_t i = 0; i < sec.size(); ++i) {
    const char c = sec[i];
    if (c == '"') {
      const auto close = sec.find('"', i + 1);
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (c == '[') {
      const auto close = sec.find(']', i + 1);
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (c == '\\') {
      ++i;
    } else if (StartsWithNoCase(sec, i, "AM/PM") || StartsWithNoCase(sec, i, "A/P")) {
      return true;
    }
  }
  return false;
}

// Adds text to a number pattern so that the formatter shows it as it is.
void AppendQuoted(std::string& pattern, std::string_view text) {
  if (text.empty()) return;
  const char quote = text.find('"') == std::string_view::npos ? '"' : '\'';
  pattern += quote;
  for (char c : text)
    if (c != quote) pattern += c;  // text holding both quote characters loses the one it cannot quote
  pattern += quote;
}

// One step of a number section, in the order the section shows them. Working a
// section out does not depend on the value, so it is done once per distinct section
// text; showing a value replays the steps.
struct TStep {
  enum class TKind : std::uint8_t { Literal, Elapsed, Date, Number };
  explicit TStep(TKind aKind, std::string aText = {}) : Kind(aKind), Text(std::move(aText)) {}
  TKind Kind;
  std::string Text;         // Literal: the text; Elapsed: the digit pattern; Date: the date pattern
  char Unit = 0;            // Elapsed: 'H', 'M' or 'S'
  int Percents = 0;         // Number: times the value is multiplied by 100 first
  bool HasPattern = false;  // Number: whether the run shows a number (else it only drops the sign)
  TNumberPattern Pattern;   // Number
};

struct TSectionPlan {
  bool HasColor = false;
  std::uint32_t Color = 0;
  bool TwelveHour = false;
  // The date and time flags the section sets, also when it turns out raw.
  bool HasDate = false;
  bool HasTime = false;
  // Something in the section is not known: the value is shown as it is.
  bool Raw = false;
  std::vector<TStep> Steps;
};

// The text of a "[$...-...]" group: what stands between "$" and the earlier of "-" and
// "]"; the position of "[" is at sec[i].
std::string_view DollarText(std::string_view sec, std::size_t i) {
  const auto stop = sec.find_first_of("-]", i + 2);
  return sec.substr(i + 2, (stop == std::string_view::npos ? sec.size() : stop) - (i + 2));
}

// Works a number section out into its steps.
class TSectionCompiler {
 public:
  static TSectionPlan Compile(std::string_view sec) {
    TSectionCompiler c(sec);
    c.Run();
    return std::move(c.plan_);
  }

 private:
  explicit TSectionCompiler(std::string_view sec) : sec_(sec) {}

  void Literal(std::string_view text) { plan_.Steps.emplace_back(TStep::TKind::Literal, std::string(text)); }

  void Run() {
    const std::string_view sec = sec_;
    std::uint32_t color = 0;
    std::size_t pos = ApplyColorTag(sec, color);
    if (pos > 0) {
      plan_.HasColor = true;
      plan_.Color = color;
    }
    plan_.TwelveHour = HasAmPmCode(sec);
    const std::size_t size = sec.size();
    // An hour code makes the next M run minutes, also when quoted text or a literal stands
    // between them (hh":"mm): a month between an hour and its minutes is never meant.
    bool minuteMode = false;
    while (pos < size) {
      const std::size_t start = pos;
      // Locale tag: "[$€-40C]" shows its currency text.
      if (size - pos >= 4 && sec[pos] == '[' && sec[pos + 1] == '$') {
        const auto stop = sec.find_first_of("-]", pos + 2);
        if (stop == std::string_view::npos) {
          pos = size;
        } else {
          Literal(sec.substr(pos + 2, stop - pos - 2));
          const auto close = sec.find(']', pos + 2);
          pos = close == std::string_view::npos ? size : close + 1;
        }
      }
      // Elapsed time: [h], [mm], [ss].
      if (pos + 1 < size && sec[pos] == '[') {
        const char unit = Upper(sec[pos + 1]);
        if (unit == 'H' || unit == 'M' || unit == 'S') {
          std::size_t k = pos + 1;
          while (k < size && Upper(sec[k]) == unit) ++k;
          if (k < size && sec[k] == ']') {
            TStep step(TStep::TKind::Elapsed, std::string(k - pos - 1, '0'));
            step.Unit = unit;
            plan_.Steps.push_back(std::move(step));
            plan_.HasTime = true;
            minuteMode = unit == 'H';
            pos = k + 1;
          }
        }
      }
      // Any other bracket group is skipped; a "$" one shows its text.
      if (pos < size && sec[pos] == '[') {
        if (pos + 1 < size && sec[pos + 1] == '$') Literal(DollarText(sec, pos));
        const auto close = sec.find(']', pos + 1);
        if (close != std::string_view::npos) pos = close + 1;
      }
      // Literal characters.
      if (std::string text; TakeLiteral(sec, pos, text)) Literal(text);
      // Date run.
      if (pos < size && IsDateRunChar(sec[pos]) && !OnlyDots(sec, pos)) DateRun(pos, minuteMode);
      // Number run.
      if (pos < size && IsNumberRunChar(sec[pos])) NumberRun(pos);
      if (pos == start) {
        // Nothing here is known: show the value as it is.
        plan_.Raw = true;
        plan_.Steps.clear();
        return;
      }
    }
  }

  void NumberRun(std::size_t& pos) {
    const std::string_view sec = sec_;
    const std::size_t size = sec.size();
    TStep step(TStep::TKind::Number);
    std::string pattern;
    // "*x", escaped or not, copies the character after the asterisk once.
    const auto takeRepeated = [&] {
      ++pos;
      if (pos < size) {
        const std::size_t n = CharLen(sec, pos);
        pattern.append(sec.substr(pos, n));
        pos += n;
      }
    };
    while (pos < size && IsNumberRunChar(sec[pos])) {
      char c = sec[pos];
      if (c == '\\') {
        if (pos + 1 >= size) {
          ++pos;
          break;
        }
        ++pos;
        c = sec[pos];
        if (c == '?') {
          pattern += '#';
          ++pos;
        } else if (c == '*') {
          takeRepeated();
        } else {
          // An escaped character is shown as written: "00\.00\.00" keeps its dots
          // between the digits instead of turning the first into a decimal point.
          const std::size_t n = CharLen(sec, pos);
          AppendQuoted(pattern, sec.substr(pos, n));
          pos += n;
        }
      } else if (c == '%') {
        ++step.Percents;
        pattern += '%';
        ++pos;
      } else if (c == '?') {
        pattern += '#';
        ++pos;
      } else if (c == '*') {
        takeRepeated();
      } else if (c == '"') {
        const auto close = sec.find('"', pos + 1);
        const auto stop = close == std::string_view::npos ? size : close;
        // Quoted text is shown as written, also where it holds placeholder characters
        // (0#"."##"."##) or follows a date run (dd" de "mmmm).
        std::string text;
        for (std::size_t q = pos + 1; q < stop; ++q)
          if (sec[q] != '\\') text += sec[q];
        AppendQuoted(pattern, text);
        pos = close == std::string_view::npos ? size : close + 1;
      } else {
        pattern += c;
        ++pos;
      }
    }
    if (!pattern.empty()) {
      step.HasPattern = true;
      step.Pattern.Parse(pattern);
    }
    plan_.Steps.push_back(std::move(step));
  }

  // A run of dots with no date code after it belongs to the number: ".00" shows 0.5 as
  // ".50", not as a separator followed by a rounded whole number.
  static bool OnlyDots(std::string_view sec, std::size_t pos) {
    while (pos < sec.size() && sec[pos] == '.') ++pos;
    return pos == sec.size() || !IsDateRunChar(sec[pos]);
  }

  void DateRun(std::size_t& pos, bool& minuteMode) {
    const std::string_view sec = sec_;
    const std::size_t size = sec.size();
    std::string pattern;
    // The escaped characters of the run, as long as it holds nothing else: such a run is
    // plain text, and between digit runs it must not cut the number in two ("(###)\ ###").
    std::string escapedOnly;
    bool onlyEscaped = true;
    while (pos < size && IsDateRunChar(sec[pos])) {
      const char c = sec[pos];
      const char u = Upper(c);
      if (c == '\\') {
        if (pos + 1 >= size) {
          pos = size;  // an escape with nothing after it drops the whole run
          return;
        }
        // Quoted for the formatter, so that "\c" shows a c and not the whole date.
        const std::size_t n = CharLen(sec, pos + 1);
        const char quote = sec[pos + 1] == '"' ? '\'' : '"';
        pattern += quote;
        pattern.append(sec.substr(pos + 1, n));
        pattern += quote;
        escapedOnly.append(sec.substr(pos + 1, n));
        pos += 1 + n;
        continue;
      }
      onlyEscaped = false;
      if (u == 'A' && StartsWithNoCase(sec, pos, "AM/PM")) {
        pattern += "AMPM";
        plan_.HasTime = true;
        plan_.HasDate = true;  // its M is read as a month letter
        pos += 5;
        continue;
      }
      if (u == 'M') {
        std::size_t n = 1;
        while (pos + n < size && Upper(sec[pos + n]) == 'M') ++n;
        if (minuteMode || SecondsFollow(sec, pos + n)) {
          pattern.append(n, 'n');
          plan_.HasTime = true;
          minuteMode = false;
        } else {
          pattern.append(sec.substr(pos, n));
          plan_.HasDate = true;
        }
        pos += n;
        continue;
      }
      if (u == 'H') minuteMode = true;
      if (u == 'D' || u == 'C' || u == 'Y') {
        plan_.HasDate = true;
        minuteMode = false;
      }
      if (u == 'H' || u == 'N' || u == 'S') plan_.HasTime = true;
      pattern += c;
      ++pos;
    }
    if (onlyEscaped) {
      Literal(escapedOnly);
      return;
    }
    plan_.Steps.emplace_back(TStep::TKind::Date, std::move(pattern));
  }

  // Minutes written before seconds ("mm:ss") are minutes, not a month.
  static bool SecondsFollow(std::string_view sec, std::size_t i) {
    while (i < sec.size() && (sec[i] == ':' || sec[i] == '"' || sec[i] == '\\')) ++i;
    return i < sec.size() && Upper(sec[i]) == 'S';
  }

  std::string_view sec_;
  TSectionPlan plan_;
};

// A format as the renderer keeps it: its sections with their conditions, and the plan
// of each number section once it was needed.
// How a format shows a text: through its text section (the fourth, or a first one with
// "@"), or as it is, with the colour of a first section that is only a colour tag
// (and "General").
struct TTextRule {
  int Section = -1;  // the section that shows the text, or -1 for the text as it is
  bool SetsColor = false;
  std::uint32_t Color = 0;
};

TTextRule TextRuleOf(const TSplitFormat& s) {
  TTextRule rule;
  if (s.Count == kMaxSections) {
    rule.Section = 3;
    return rule;
  }
  const std::string_view first = s.Text[0];
  if (first.find('@') != std::string_view::npos) {
    rule.Section = 0;
    return rule;
  }
  const std::size_t after = ApplyColorTag(first, rule.Color);
  if (after > 0) {
    const auto rest = first.substr(after);
    rule.SetsColor = rest.empty() || EqualsNoCase(rest, "General");
  }
  return rule;
}

struct TFormatPlan {
  explicit TFormatPlan(std::string aText)
      : Text(std::move(aText)), Split(SplitFormat(Text)), TextRule(TextRuleOf(Split)) {
    for (int k = 0; k < Split.Count && k < kMaxSections; ++k) {
      LongDateCode[k] = ContainsNoCase(Split.Text[k], "[$-F800]");
      LongTimeCode[k] = ContainsNoCase(Split.Text[k], "[$-F400]");
    }
  }
  const std::string Text;
  const TSplitFormat Split;  // views into Text
  const TTextRule TextRule;
  // Sections that show the locale's long date ([$-F800]) or long time ([$-F400]).
  bool LongDateCode[kMaxSections] = {};
  bool LongTimeCode[kMaxSections] = {};
  std::unique_ptr<TSectionPlan> Sections[kMaxSections];

  const TSectionPlan& Section(int k) {
    if (!Sections[k]) Sections[k] = std::make_unique<TSectionPlan>(TSectionCompiler::Compile(Split.Text[k]));
    return *Sections[k];
  }
};

// The formats seen so far, by text: a sheet uses a handful of formats for all its
// cells. Bounded, since every cell of a damaged file could bring a format of its own.
class TFormatCache {
 public:
  TFormatPlan& Get(std::string_view format) {
    // Neighbouring cells mostly share their format, and the columns of a row take turns
    // with a few: the last plans used are tried first.
    for (TFormatPlan* plan : recent_)
      if (plan && plan->Text == format) return *plan;
    TFormatPlan* plan = Find(format);
    recent_[next_] = plan;
    next_ = (next_ + 1) % kRecent;
    return *plan;
  }

 private:
  TFormatPlan* Find(std::string_view format) {
    auto it = map_.find(format);
    if (it != map_.end()) return it->second.get();
    if (map_.size() >= kMaxFormats) {
      map_.clear();
      recent_ = {};
    }
    auto plan = std::make_unique<TFormatPlan>(std::string(format));
    TFormatPlan* p = plan.get();
    map_.emplace(std::string_view(p->Text), std::move(plan));
    return p;
  }

  static constexpr std::size_t kMaxFormats = 4096;
  static constexpr std::size_t kRecent = 4;
  std::unordered_map<std::string_view, std::unique_ptr<TFormatPlan>> map_;
  std::array<TFormatPlan*, kRecent> recent_ = {};  // owned by map_
  std::size_t next_ = 0;
};

TFormatCache& FormatCache() {
  thread_local TFormatCache cache;
  return cache;
}

// One piece of a rendered number section, kept until the section is done so that the
// digit runs of one number ("(###) ###-####") can be placed as one number.
struct TPiece {
  enum class TKind { Literal, Fixed, Number };
  TPiece(TKind aKind, std::string aText, const TNumberPattern* aPattern = nullptr, double aValue = 0)
      : Kind(aKind), Text(std::move(aText)), Pattern(aPattern), Value(aValue) {}
  TKind Kind;
  std::string Text;                          // Literal, Fixed
  const TNumberPattern* Pattern = nullptr;   // Number, owned by the section's plan
  double Value = 0;                          // Number
};

class TRenderer {
 public:
  TRenderer(const TFormatSettings& s, bool dates1904, std::uint32_t& color) : s_(s), dates1904_(dates1904), color_(color) {}

  bool HasDate = false;
  bool HasTime = false;

  std::string Number(TNumKind kind, double x, std::int64_t ix, std::string_view format) {
    TFormatPlan& plan = FormatCache().Get(format);
    const TSections sections = Sections(plan.Split, x);
    bool suppress = false;
    const int k = ChooseSection(sections, x, suppress);
    if (k < 0) return std::string(kOverflowText);
    if (plan.LongDateCode[k]) {
      HasDate = true;
      return DateText(s_.LongDateFormat, x, false);
    }
    if (plan.LongTimeCode[k]) {
      HasTime = true;
      return DateText(s_.LongTimeFormat, x, false);
    }
    if (kind == TNumKind::Date && x < 0) return std::string(kOverflowText);
    return NumberSection(plan.Section(k), kind, x, ix, suppress);
  }

  std::string Text(std::string value, std::string_view format) {
    const TFormatPlan& plan = FormatCache().Get(format);
    const TTextRule& rule = plan.TextRule;
    if (rule.Section >= 0) return TextSection(plan.Split.Text[rule.Section], value);
    if (rule.SetsColor) color_ = rule.Color;
    return value;
  }

  // The same into out, which already holds the text.
  void TextInPlace(std::string& out, std::string_view format) {
    const TFormatPlan& plan = FormatCache().Get(format);
    const TTextRule& rule = plan.TextRule;
    if (rule.Section >= 0) {
      out = TextSection(plan.Split.Text[rule.Section], out);
      return;
    }
    if (rule.SetsColor) color_ = rule.Color;
  }

 private:
  std::string DateText(std::string_view pattern, double serial, bool twelveHour) {
    if (dates1904_) serial += kDates1904Offset;
    auto t = FormatDatePattern(pattern, serial, s_, twelveHour);
    return t ? std::move(*t) : std::string(kDateFailureText);
  }

  static void AddLiteral(std::vector<TPiece>& pieces, std::string_view text) {
    if (!pieces.empty() && pieces.back().Kind == TPiece::TKind::Literal) {
      pieces.back().Text += text;
    } else {
      pieces.emplace_back(TPiece::TKind::Literal, std::string(text));
    }
  }

  std::string NumberSection(const TSectionPlan& plan, TNumKind kind, double x, std::int64_t ix, bool suppress) {
    if (plan.HasColor) color_ = plan.Color;
    HasDate = HasDate || plan.HasDate;
    HasTime = HasTime || plan.HasTime;
    if (plan.Raw) return RawNumberText(kind, x, ix, suppress && x < 0, s_);
    if (plan.Steps.size() == 1 && plan.Steps[0].Kind == TStep::TKind::Number) {
      // The usual number format, one run of digits: no pieces to put together.
      const TStep& step = plan.Steps[0];
      double value = x;
      for (int i = 0; i < step.Percents; ++i) value *= 100;
      if (value < 0 && suppress) value = -value;
      if (!step.HasPattern) return {};
      // The formatter's text has room to spare; a grid keeps a short text in place.
      std::string out = FormatNumber(value, step.Pattern, s_);
      out.shrink_to_fit();
      return out;
    }
    if (plan.Steps.size() == 1 && plan.Steps[0].Kind == TStep::TKind::Date)
      return DateText(plan.Steps[0].Text, x, plan.TwelveHour);
    std::vector<TPiece> pieces;
    pieces.reserve(plan.Steps.size());
    double value = x;
    for (const TStep& step : plan.Steps) {
      switch (step.Kind) {
        case TStep::TKind::Literal:
          AddLiteral(pieces, step.Text);
          break;
        case TStep::TKind::Elapsed: {
          // Counted from the value rounded to the millisecond, as the date formatter
          // reads the minutes and seconds that follow: 7:59:59.9999 is 8:00:00.
          const double msPerUnit = step.Unit == 'H' ? 3600000.0 : step.Unit == 'M' ? 60000.0 : 1000.0;
          const double whole = std::trunc(std::round(value * 86400000.0) / msPerUnit);
          pieces.emplace_back(TPiece::TKind::Fixed, render::FormatNumberPattern(whole, step.Text, s_));
          break;
        }
        case TStep::TKind::Date:
          pieces.emplace_back(TPiece::TKind::Fixed, DateText(step.Text, value, plan.TwelveHour));
          break;
        case TStep::TKind::Number:
          for (int i = 0; i < step.Percents; ++i) value *= 100;
          if (value < 0 && suppress) value = -value;
          if (step.HasPattern) pieces.emplace_back(TPiece::TKind::Number, std::string(), &step.Pattern, value);
          break;
      }
    }
    return Assemble(pieces);
  }

  std::string Assemble(std::vector<TPiece>& pieces) {
    // The digit runs of one section form one number when only literal text stands
    // between them and none of them but the last has a decimal point or exponent.
    int firstDigits = -1, lastDigits = -1, digitRuns = 0;
    bool mergeable = true;
    for (int i = 0; i < static_cast<int>(pieces.size()); ++i) {
      const TPiece& p = pieces[static_cast<std::size_t>(i)];
      if (p.Kind == TPiece::TKind::Number && p.Pattern->HasDigits()) {
        if (lastDigits >= 0 && HasPointOrExponent(*pieces[static_cast<std::size_t>(lastDigits)].Pattern))
          mergeable = false;
        if (firstDigits < 0) firstDigits = i;
        lastDigits = i;
        ++digitRuns;
      }
    }
    for (int i = firstDigits + 1; i < lastDigits; ++i)
      if (pieces[static_cast<std::size_t>(i)].Kind == TPiece::TKind::Fixed) mergeable = false;
    std::string out;
    auto show = [&](const TPiece& p) {
      if (p.Kind == TPiece::TKind::Number) {
        out += FormatNumber(p.Value, *p.Pattern, s_);
      } else {
        out += p.Text;
      }
    };
    if (digitRuns < 2 || !mergeable) {
      if (pieces.size() == 1 && pieces[0].Kind != TPiece::TKind::Number) return std::move(pieces[0].Text);
      for (const TPiece& p : pieces) show(p);
      return out;
    }
    for (int i = 0; i < firstDigits; ++i) show(pieces[static_cast<std::size_t>(i)]);
    TNumberPattern merged = *pieces[static_cast<std::size_t>(firstDigits)].Pattern;
    for (int i = firstDigits + 1; i <= lastDigits; ++i) {
      TPiece& p = pieces[static_cast<std::size_t>(i)];
      if (p.Kind == TPiece::TKind::Literal) {
        merged.AddLiteral(p.Text);
      } else if (!p.Pattern->HasDigits()) {
        merged.AddLiteral(FormatNumber(p.Value, *p.Pattern, s_));
      } else {
        merged.Thousands = merged.Thousands || p.Pattern->Thousands;
        for (const auto& t : p.Pattern->Tokens) merged.Tokens.push_back(t);
      }
    }
    out += FormatNumber(pieces[static_cast<std::size_t>(lastDigits)].Value, merged, s_);
    for (std::size_t i = static_cast<std::size_t>(lastDigits) + 1; i < pieces.size(); ++i) show(pieces[i]);
    return out;
  }

  static bool HasPointOrExponent(const TNumberPattern& p) {
    for (const auto& t : p.Tokens)
      if (t.Kind == render::TNumToken::TKind::Point || t.Kind == render::TNumToken::TKind::Exponent) return true;
    return false;
  }

  std::string TextSection(std::string_view sec, const std::string& value) {
    std::size_t pos = ApplyColorTag(sec, color_);
    const std::size_t size = sec.size();
    std::string out;
    while (pos < size) {
      const std::size_t start = pos;
      if (sec[pos] == '[') {
        if (pos + 1 < size && sec[pos + 1] == '$') out += DollarText(sec, pos);
        const auto close = sec.find(']', pos + 1);
        if (close != std::string_view::npos) pos = close + 1;
      }
      TakeLiteral(sec, pos, out);
      if (pos < size && sec[pos] == '@') {
        out += value;
        ++pos;
      }
      if (pos == start) return std::string(value);
    }
    return out;
  }

  const TFormatSettings& s_;
  bool dates1904_;
  std::uint32_t& color_;
};

// When take is given it is v's text, which the result may take over.
std::string Render(const TVarValue& v, std::string_view format, bool dates1904, std::uint32_t& color,
                   const TFormatSettings* settings, bool& hasDate, bool& hasTime, std::string* take = nullptr) {
  hasDate = hasTime = false;
  const TFormatSettings& s = settings ? *settings : TFormatSettings::Default();
  if (v.Kind == TVarKind::vkEmpty || v.Kind == TVarKind::vkNull) return {};
  if (v.Kind == TVarKind::vkBoolean) {
    if (format.empty()) return v.Int ? "True" : "False";
    return v.Int ? "TRUE" : "FALSE";
  }
  if (v.IsStringKind()) {
    std::string text = take ? std::move(*take) : v.Text;
    if (format.empty()) return text;
    TRenderer r(s, dates1904, color);
    return r.Text(std::move(text), format);
  }
  TNumKind kind;
  double x;
  if (v.IsIntegerKind()) {
    kind = TNumKind::Integer;
    x = static_cast<double>(v.Int);
  } else if (v.IsFloatKind()) {
    kind = TNumKind::Float;
    x = v.Float;
  } else if (v.Kind == TVarKind::vkDate) {
    kind = TNumKind::Date;
    x = v.Float;
  } else {
    return v.Text;
  }
  if (format.empty()) return RawNumberText(kind, x, v.Int, false, s);
  TRenderer r(s, dates1904, color);
  std::string out = r.Number(kind, x, v.Int, format);
  hasDate = r.HasDate;
  hasTime = r.HasTime;
  return out;
}

}  // namespace

std::string FormatCellValue(const TVarValue& Value, std::string_view Format, bool Dates1904, std::uint32_t& Color,
                            const TFormatSettings* Settings, bool& HasDate, bool& HasTime) {
  return Render(Value, Format, Dates1904, Color, Settings, HasDate, HasTime);
}

std::string FormatCellValue(const TVarValue& Value, std::string_view Format, bool Dates1904, std::uint32_t& Color,
                            const TFormatSettings* Settings) {
  bool hasDate = false, hasTime = false;
  return Render(Value, Format, Dates1904, Color, Settings, hasDate, hasTime);
}

std::string FormatCellValue(TVarValue&& Value, std::string_view Format, bool Dates1904, std::uint32_t& Color,
                            const TFormatSettings* Settings) {
  bool hasDate = false, hasTime = false;
  return Render(Value, Format, Dates1904, Color, Settings, hasDate, hasTime, &Value.Text);
}

void FormatCellValue(std::string& Out, const TVarValue& Value, std::string_view Format, bool Dates1904,
                     std::uint32_t& Color, const TFormatSettings* Settings) {
  if (Value.IsStringKind()) {
    // A text is mostly shown as it is: copied into Out's buffer, not into a new string.
    Out.assign(Value.Text);
    if (Format.empty()) return;
    TRenderer r(Settings ? *Settings : TFormatSettings::Default(), Dates1904, Color);
    r.TextInPlace(Out, Format);
    return;
  }
  bool hasDate = false, hasTime = false;
  Out = Render(Value, Format, Dates1904, Color, Settings, hasDate, hasTime);
}

bool IsDateTimeFormat(std::string_view Format, bool& HasDate, bool& HasTime, const TFormatSettings* Settings) {
  std::uint32_t color = 0;
  Render(TVarValue::Integer(10), Format, false, color, Settings, HasDate, HasTime);
  return HasDate || HasTime;
}

}  // namespace xls
