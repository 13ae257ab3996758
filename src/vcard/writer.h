// vCard text from the contact model: the card text of one contact and the encoders
// and parameter texts its lines are built from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vcard/contact.h"

namespace vcard {

// Card text carried line by line: a write side that gathers a pending line and a
// read side with a position.
class TFileStringList {
 public:
  void Reset() {
    position_ = 0;
    cache_.clear();
  }
  const std::string& ReadLn() { return lines_.at(position_++); }
  void Write(std::string_view s) { cache_ += s; }
  void WriteLn(std::string_view s) {
    cache_ += s;
    lines_.push_back(std::move(cache_));
    cache_.clear();
  }
  bool Eof() const { return position_ >= lines_.size(); }
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& operator[](int i) const { return lines_.at(static_cast<std::size_t>(i)); }
  void Clear() {
    lines_.clear();
    Reset();
  }
  // The lines joined, each followed by the given line end.
  std::string Text(std::string_view line_end) const;

 private:
  std::vector<std::string> lines_;
  std::size_t position_ = 0;
  std::string cache_;
};

// Quoted-printable for address components; a byte is one character. See the .cpp.
std::string QPEncode(std::string_view bytes);
// Quoted-printable of "=", CR and LF only, without soft line breaks.
std::string QPEncodeBreaks(std::string_view text);
std::string EscapeCommas(std::string_view text);
// "YYYY-MM-DDTHH:MM:SSZ"; the basic form "YYYYMMDDTHHMMSSZ" for 4.0 cards.
std::string RevDateTime(double value, TvCardVersion version = vv30);
std::string PrefParam(bool preferred, TvCardVersion version);
std::string TypeParam(TvFieldType type, TvCardVersion version);

}  // namespace vcard
