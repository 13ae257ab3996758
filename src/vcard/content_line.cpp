#include "vcard/content_line.h"

namespace vcard {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCopy(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsBlankLine(std::string_view s) { return TrimBlanks(s).empty(); }



// Words a 2.1 parameter may carry without a name that say how the value is encoded.
bool IsEncodingWord(std::string_view w) {
  return SameWord(w, "QUOTED-PRINTABLE") || SameWord(w, "BASE64") || SameWord(w, "B") || SameWord(w, "8BIT") ||
         SameWord(w, "7BIT");
}

// Parameter value: surrounding double quotes removed wherever they stand, and the
// caret escapes of parameter values undone (^n line break, ^^ caret, ^' double quote).
std::string ParamValue(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '"') continue;
    if (c == '^' && i + 1 < raw.size()) {
      const char n = raw[i + 1];
      if (n == 'n' || n == 'N') {
        out += '\n';
        ++i;
        continue;
      }
      if (n == '^') {
        out += '^';
        ++i;
        continue;
      }
      if (n == '\'') {
        out += '"';
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

void AddParam(std::string_view raw, TContentLine& line) {
  raw = TrimBlanks(raw);
  if (raw.empty()) return;
  std::size_t eq = std::string_view::npos;
  bool quoted = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '"') quoted = !quoted;
    else if (raw[i] == '=' && !quoted) {
      eq = i;
      break;
    }
  }
  if (eq == std::string_view::npos) {
    std::string value = ParamValue(raw);
    line.Params.push_back({IsEncodingWord(value) ? "ENCODING" : "TYPE", std::move(value)});
    return;
  }
  line.Params.push_back({UpperCopy(TrimBlanks(raw.substr(0, eq))), ParamValue(TrimBlanks(raw.substr(eq + 1)))});
}

// The values of a parameter split at commas (TYPE=a,b).
template <typename F>
void ForEachListItem(std::string_view value, F&& f) {
  while (true) {
    const std::size_t comma = value.find(',');
    if (f(TrimBlanks(value.substr(0, comma)))) return;
    if (comma == std::string_view::npos) return;
    value.remove_prefix(comma + 1);
  }
}

}  // namespace

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

const std::string* TContentLine::Param(std::string_view name) const {
  for (const auto& p : Params)
    if (p.Name == name) return &p.Value;
  return nullptr;
}

bool TContentLine::HasType(std::string_view word) const {
  bool found = false;
  for (const auto& p : Params) {
    if (p.Name != "TYPE") continue;
    ForEachListItem(p.Value, [&](std::string_view item) { return found = SameWord(item, word); });
    if (found) return true;
  }
  return false;
}

bool TContentLine::IsPreferred() const {
  if (HasType("PREF")) return true;
  for (const auto& p : Params)
    if (p.Name == "PREF") return true;
  return false;
}

bool TContentLine::IsQuotedPrintable() const {
  for (const auto& p : Params)
    if (p.Name == "ENCODING" && SameWord(p.Value, "QUOTED-PRINTABLE")) return true;
  return false;
}

bool TContentLine::IsBase64() const {
  for (const auto& p : Params)
    if (p.Name == "ENCODING" && (SameWord(p.Value, "B") || SameWord(p.Value, "BASE64"))) return true;
  return false;
}

bool ParseContentLine(std::string_view logical, TContentLine& line) {
  line.Group.clear();
  line.Name.clear();
  line.Params.clear();
  line.Value.clear();

  // The name ends at the first ";" or ":"; parameters run to the first colon outside
  // double quotes (a quoted 4.0 LABEL or GEO parameter may hold ":" and ";").
  const std::size_t name_end = logical.find_first_of(";:");
  if (name_end == std::string_view::npos) return false;
  std::size_t colon = std::string_view::npos;
  if (logical[name_end] == ':') {
    colon = name_end;
  } else {
    bool quoted = false;
    std::size_t param_start = name_end + 1;
    std::vector<std::string_view> raw_params;
    for (std::size_t i = name_end + 1; i < logical.size(); ++i) {
      const char c = logical[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && (c == ';' || c == ':')) {
        raw_params.push_back(logical.substr(param_start, i - param_start));
        param_start = i + 1;
        if (c == ':') {
          colon = i;
          break;
        }
      }
    }
    if (colon == std::string_view::npos) {
      // An unbalanced quote: fall back to the first colon of all.
      colon = logical.find(':', name_end);
      if (colon == std::string_view::npos) return false;
      raw_params.clear();
      std::string_view rest = logical.substr(name_end + 1, colon - name_end - 1);
      while (true) {
        const std::size_t semi = rest.find(';');
        raw_params.push_back(rest.substr(0, semi));
        if (semi == std::string_view::npos) break;
        rest.remove_prefix(semi + 1);
      }
    }
    for (std::string_view raw : raw_params) AddParam(raw, line);
  }

  std::string_view name = TrimBlanks(logical.substr(0, name_end));
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    line.Group = std::string(name.substr(0, dot));
    name.remove_prefix(dot + 1);
  }
  line.Name = UpperCopy(name);
  line.Value = std::string(logical.substr(colon + 1));
  return true;
}

bool TContentLineReader::NextPhysical(std::string_view& line) {
  if (pos_ >= text_.size()) return false;
  const std::size_t start = pos_;
  std::size_t end = text_.find_first_of("\r\n", start);
  if (end == std::string_view::npos) {
    line = text_.substr(start);
    pos_ = text_.size();
    return true;
  }
  line = text_.substr(start, end - start);
  // CR LF, a lone CR, and CR CR LF (a file converted twice) each end one line.
  std::size_t p = end;
  if (text_[p] == '\n') {
    ++p;
  } else {
    while (p < text_.size() && text_[p] == '\r') ++p;
    if (p < text_.size() && text_[p] == '\n') ++p;
    else if (p - end > 1) p = end + 1;  // CR CR not followed by LF: two line ends
  }
  pos_ = p;
  return true;
}

bool TContentLineReader::PeekPhysical(std::string_view& line) {
  const std::size_t saved = pos_;
  const bool ok = NextPhysical(line);
  pos_ = saved;
  return ok;
}

bool TContentLineReader::Next(TContentLine& line) {
  std::string logical;
  while (true) {
    std::string_view physical;
    do {
      if (!NextPhysical(physical)) return false;
    } while (IsBlankLine(physical));
    logical.assign(physical);
    if (!ParseContentLine(logical, line)) {
      // The colon may come on a folded continuation (a long parameter list).
      std::string_view next;
      while (PeekPhysical(next) && !next.empty() && IsBlank(next.front()) && !IsBlankLine(next)) {
        NextPhysical(next);
        logical.append(next.substr(1));
      }
      if (!ParseContentLine(logical, line)) continue;  // no colon: not a property
    }
    const bool quoted_printable = line.IsQuotedPrintable();
    const bool base64 = line.IsBase64();

    bool joined = false;
    std::string_view next;
    while (PeekPhysical(next)) {
      if (base64 && IsBlankLine(next) && logical.back() == ':') {
        // A 4.0 photo of this writer: the data starts after an empty line.
        NextPhysical(next);
        continue;
      }
      if (quoted_printable && !logical.empty() && logical.back() == '=') {
        // A soft line break: the next line continues the value as it is, unless the
        // card ends there (a value cut short).
        if (SameWord(TrimBlanks(next), "END:VCARD") || SameWord(TrimBlanks(next), "BEGIN:VCARD")) break;
        logical.pop_back();
        logical.append(next);
      } else if (!next.empty() && IsBlank(next.front()) && !IsBlankLine(next)) {
        // Folding: a line that starts with a blank or a tab continues the previous one.
        logical.append(next.substr(1));
      } else if (base64 && !IsBlankLine(next) && next.find(':') == std::string_view::npos) {
        // 2.1 writers may leave the base64 lines unindented; they run to a blank line
        // or the next property.
        logical.append(next);
      } else {
        break;
      }
      NextPhysical(next);
      joined = true;
    }
    if (joined) ParseContentLine(logical, line);
    return true;
  }
}

}  // namespace vcard
