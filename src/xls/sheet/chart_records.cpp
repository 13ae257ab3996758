/*
 * Reads the formula tokens of BRAI records and keeps TChartRecordList's AICache of non-owning BRAI
 * pointers in step with the owning list. Add and Insert register each BRAI, Delete drops its
 * pointer before the record is freed, and Clear empties both.
 */
#include "xls/sheet/chart_records.h"

#include <algorithm>

namespace xls {

std::uint16_t TChartAIRecord::FLen() const {
  if (Data.size() < 8) return 0;
  // Example: a 12-byte body that declares 10 formula bytes yields 4.
  return static_cast<std::uint16_t>(std::min<std::size_t>(GetU16(6), Data.size() - 8));
}

std::vector<std::uint8_t> TChartAIRecord::Tokens() const {
  const std::size_t n = FLen();
  if (n == 0) return {};
  return {Data.begin() + 8, Data.begin() + 8 + std::ptrdiff_t(n)};
}

std::size_t TChartRecordList::Add(std::unique_ptr<TBaseRecord> aRecord) {
  if (auto* ai = dynamic_cast<TChartAIRecord*>(aRecord.get())) AICache.push_back(ai);
  return TBaseRecordList::Add(std::move(aRecord));
}

void TChartRecordList::Insert(std::size_t aIndex, std::unique_ptr<TBaseRecord> aRecord) {
  // The pointer is appended rather than placed at aIndex, so the cache follows the order of
  // addition, not list order.
  if (auto* ai = dynamic_cast<TChartAIRecord*>(aRecord.get())) AICache.push_back(ai);
  TBaseRecordList::Insert(aIndex, std::move(aRecord));
}

void TChartRecordList::Delete(std::size_t aIndex) {
  if (auto* ai = dynamic_cast<TChartAIRecord*>(Items(aIndex)))
    AICache.erase(std::remove(AICache.begin(), AICache.end(), ai), AICache.end());
  TBaseRecordList::Delete(aIndex);
}

void TChartRecordList::Clear() {
  AICache.clear();
  TBaseRecordList::Clear();
}

}  // namespace xls
