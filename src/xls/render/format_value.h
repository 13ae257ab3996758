// The value handed to the renderer: a small variant with the kinds a cell value can
// take on its way from the sheet to the grid. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "xls/records/cell_value.h"

namespace xls {

enum class TVarKind : std::uint8_t {
  vkEmpty,
  vkNull,
  vkSmallInt,
  vkInteger,
  vkByte,
  vkInt64,
  vkSingle,
  vkDouble,
  vkCurrency,
  vkDate,
  vkOleStr,
  vkString,
  vkUString,
  vkBoolean,
  vkOther,
};

struct TVarValue {
  TVarKind Kind = TVarKind::vkEmpty;
  std::int64_t Int = 0;   // integer kinds and Boolean (0 / 1)
  double Float = 0.0;     // floating kinds, currency and date (a serial date)
  std::string Text;       // string kinds

  static TVarValue Empty() { return {}; }
  static TVarValue Number(double v) { return {TVarKind::vkDouble, 0, v, {}}; }
  static TVarValue Integer(std::int64_t v) { return {TVarKind::vkInteger, v, 0.0, {}}; }
  static TVarValue Date(double serial) { return {TVarKind::vkDate, 0, serial, {}}; }
  static TVarValue String(std::string s) { return {TVarKind::vkUString, 0, 0.0, std::move(s)}; }
  static TVarValue Boolean(bool b) { return {TVarKind::vkBoolean, b ? 1 : 0, 0.0, {}}; }

  bool IsIntegerKind() const {
    return Kind == TVarKind::vkSmallInt || Kind == TVarKind::vkInteger || Kind == TVarKind::vkByte ||
           Kind == TVarKind::vkInt64;
  }
  bool IsFloatKind() const {
    return Kind == TVarKind::vkSingle || Kind == TVarKind::vkDouble || Kind == TVarKind::vkCurrency;
  }
  bool IsStringKind() const {
    return Kind == TVarKind::vkOleStr || Kind == TVarKind::vkString || Kind == TVarKind::vkUString;
  }
};

// Makes out hold the cell value v. A text is swapped in rather than copied: a loop that
// reads cell after cell into one variant and renders from one value keeps both buffers.
inline void TakeCellValue(TCellVariant& v, TVarValue& out) {
  out.Int = 0;
  out.Float = 0.0;
  if (const auto* d = std::get_if<double>(&v)) {
    out.Kind = TVarKind::vkDouble;
    out.Float = *d;
  } else if (auto* s = std::get_if<std::string>(&v)) {
    out.Kind = TVarKind::vkUString;
    out.Text.swap(*s);
  } else if (const auto* b = std::get_if<bool>(&v)) {
    out.Kind = TVarKind::vkBoolean;
    out.Int = *b ? 1 : 0;
  } else {
    out.Kind = TVarKind::vkEmpty;
  }
}

}  // namespace xls
