// The one exception type the workbook engine throws. Its message is the text the
// user or the caller sees, in English, with %s/%d/%x placeholders already filled.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/messages.h"

namespace xls {

class EExcelException : public std::runtime_error {
 public:
  explicit EExcelException(const std::string& message) : std::runtime_error(message) {}
};

// A formatting argument for Message(): a text, or an integer shown by %d or %x.
struct MessageArg {
  MessageArg(std::string_view s) : text(s), is_text(true) {}
  MessageArg(const char* s) : text(s), is_text(true) {}
  MessageArg(const std::string& s) : text(s), is_text(true) {}
  template <typename I, typename = std::enable_if_t<std::is_integral_v<I>>>
  MessageArg(I v) : number(static_cast<std::int64_t>(v)), is_text(false) {}
  std::string text;
  std::int64_t number = 0;
  bool is_text;
};

// Fills the %s, %d and %x placeholders of a message template in order. %x prints
// lower-case hexadecimal without a prefix; "%%" is a literal percent sign.
std::string Message(std::string_view pattern, std::initializer_list<MessageArg> args);

[[noreturn]] inline void Fail(std::string_view pattern, std::initializer_list<MessageArg> args = {}) {
  throw EExcelException(Message(pattern, args));
}

}  // namespace xls
