// Random bytes as a formula record body: a token length word, the tokens, extra data.
// The text is rendered against a small workbook whose names and sheet prefixes can fail
// by index, and whose array formula and data table are the input itself, so that
// ptgExp and ptgTbl are followed too. Only the engine's own exception may come out.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/excel_exception.h"
#include "xls/render/formula_text.h"

namespace {

class FuzzContext : public xls::TFormulaContext {
 public:
  FuzzContext(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::string NameText(int i) const override { return Pick(i, 3, "Name"); }
  std::string SheetPrefix(int ref) const override { return ref == 1 ? "#REF!" : "'" + Pick(ref, 4, "Sheet") + "'!"; }
  std::string ExternNameText(int ref, int i) const override { return SheetPrefix(ref) + Pick(i, 2, "Ext"); }
  std::optional<xls::TTokenArray> ArrayFormula(int row, int col) const override {
    if ((row + col) % 2) return std::nullopt;
    return xls::TTokenArray{data_, size_, 2};
  }
  std::optional<xls::TTokenArray> TableRecord(int row, int col) const override {
    if ((row + col) % 2) return std::nullopt;
    return xls::TTokenArray{data_, size_, 0};
  }

 private:
  static std::string Pick(int i, int count, const char* stem) {
    if (i < 0 || i >= count) xls::Fail("The index \"%d\" of the property \"%s\" is not in the range %d-%d", {i, stem, 0, count - 1});
    return stem + std::to_string(i);
  }
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8224) return 0;  // the largest record body
  const FuzzContext context(data, size);
  for (bool cellFormula : {true, false}) {
    try {
      (void)xls::FormulaText(xls::TTokenArray{data, size, 2}, context, cellFormula);
    } catch (const xls::EExcelException&) {
    }
  }
  return 0;
}
