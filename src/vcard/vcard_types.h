// Enumerations of the contact model. The ordinals are stored by the model and are part
// of its contract, so every enumerator carries its value explicitly.
#pragma once

#include <cstdint>

namespace vcard {

enum TvCardVersion : std::uint8_t { vvNone = 0, vv21 = 1, vv30 = 2, vv40 = 3 };

enum TvFieldType : std::uint8_t { ftHome = 0, ftWork = 1, ftOther = 2 };

enum TvPhoneType : std::uint8_t {
  ptText = 0,
  ptVoice = 1,
  ptFax = 2,
  ptCell = 3,
  ptVideo = 4,
  ptPager = 5,
  ptTextPhone = 6,
};

// A set of phone types held as a bit mask: bit n stands for the type of ordinal n.
class TvPhoneTypes {
 public:
  constexpr TvPhoneTypes() = default;
  constexpr TvPhoneTypes(std::initializer_list<TvPhoneType> types) {
    for (auto t : types) Include(t);
  }
  static constexpr TvPhoneTypes FromMask(std::uint8_t mask) {
    TvPhoneTypes s;
    s.mask_ = mask & 0x7F;
    return s;
  }
  constexpr void Include(TvPhoneType t) { mask_ = static_cast<std::uint8_t>(mask_ | (1u << t)); }
  constexpr void Exclude(TvPhoneType t) { mask_ = static_cast<std::uint8_t>(mask_ & ~(1u << t)); }
  constexpr bool Contains(TvPhoneType t) const { return (mask_ >> t) & 1u; }
  constexpr bool Empty() const { return mask_ == 0; }
  constexpr std::uint8_t Mask() const { return mask_; }
  constexpr bool operator==(const TvPhoneTypes&) const = default;

 private:
  std::uint8_t mask_ = 0;
};

enum TvImageType : std::uint8_t { itGIF = 0, itJPEG = 1, itPNG = 2 };

enum TvFileEncoding : std::uint8_t { feExternalURL = 0, feInternalBase64 = 1 };

}  // namespace vcard
