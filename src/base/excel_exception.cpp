/*
 * Fills a template left to right, one argument per %s, %d or %x; a percent before any other
 * character, or at the very end, stays as written.
 */
#include "base/excel_exception.h"

#include <cstdio>

namespace xls {

std::string Message(std::string_view pattern, std::initializer_list<MessageArg> args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c != '%' || i + 1 >= pattern.size()) {
      out += c;
      continue;
    }
    char k = pattern[i + 1];
    if (k == '%') {
      out += '%';
      ++i;
      continue;
    }
    if (k != 's' && k != 'd' && k != 'x') {
      out += c;
      continue;
    }
    ++i;
    // With the arguments used up the placeholder is dropped: "%d of %d" with only 3 gives "3 of ".
    if (next == args.end()) continue;
    const MessageArg& a = *next++;
    if (k == 's') {
      out += a.is_text ? a.text : std::to_string(a.number);
    } else if (a.is_text) {
      out += a.text;
    } else if (k == 'd') {
      out += std::to_string(a.number);
    } else {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(a.number));
      out += buf;
    }
  }
  return out;
}

}  // namespace xls
