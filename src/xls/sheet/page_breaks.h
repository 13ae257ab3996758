// Manual page breaks: the HORIZONTALPAGEBREAKS and VERTICALPAGEBREAKS records and the
// sorted, duplicate-free lists a worksheet keeps of them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record.h"

namespace xls {

inline constexpr std::uint16_t kIdHPageBreaks = 0x001B;
inline constexpr std::uint16_t kIdVPageBreaks = 0x001A;

struct THBreakData {
  std::uint16_t Row = 0;  // first row below the break
  std::uint16_t Col1 = 0;
  std::uint16_t Col2 = 0;
};
struct TVBreakData {
  std::uint16_t Col = 0;  // first column right of the break
  std::uint16_t Row1 = 0;
  std::uint16_t Row2 = 0;
};

// A count, then 6-byte entries. The count is clamped to the entries the body holds.
class TPageBreakRecordBase : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::size_t Count() const;
 protected:
  void Entry(std::size_t i, std::uint16_t& a, std::uint16_t& b, std::uint16_t& c) const;
};

class THPageBreakRecord : public TPageBreakRecordBase {
 public:
  using TPageBreakRecordBase::TPageBreakRecordBase;
  THBreakData BreakData(std::size_t i) const;
};

class TVPageBreakRecord : public TPageBreakRecordBase {
 public:
  using TPageBreakRecordBase::TPageBreakRecordBase;
  TVBreakData BreakData(std::size_t i) const;
};

struct THPageBreak {
  THBreakData BreakData;
  static std::uint16_t Key(const THBreakData& d) { return d.Row; }
};
struct TVPageBreak {
  TVBreakData BreakData;
  static std::uint16_t Key(const TVBreakData& d) { return d.Col; }
};

inline constexpr std::string_view kErrTooManyPageBreaks = "Too many manual Page breaks for this sheet";

// Breaks ordered by row (column), one per row (column).
template <typename TBreak, typename TRecord>
class TPageBreakList {
 public:
  bool Sorted = true;
  std::size_t Count() const { return FList.size(); }
  const TBreak& operator[](std::size_t i) const { return FList.at(i); }
  void Clear() { FList.clear(), Sorted = true; }

  // Takes every entry of a record; the first break for a row (column) wins.
  void AddRecord(std::unique_ptr<TRecord> aRecord) {
    for (std::size_t i = 0; i < aRecord->Count(); ++i) {
      const auto d = aRecord->BreakData(i);
      std::size_t at = 0;
      if (!Find(TBreak::Key(d), at)) FList.insert(FList.begin() + std::ptrdiff_t(at), TBreak{d});
    }
  }
  bool Find(int aItem, std::size_t& Index) {
    if (!Sorted) Sort();
    std::size_t lo = 0, hi = FList.size();
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      const int k = TBreak::Key(FList[mid].BreakData);
      if (k == aItem) {
        Index = mid;
        return true;
      }
      if (k < aItem) lo = mid + 1;
      else hi = mid;
    }
    Index = lo;
    return false;
  }
  bool HasPageBreak(int aItem) {
    std::size_t i = 0;
    return Find(aItem, i);
  }
  void Sort() {
    std::stable_sort(FList.begin(), FList.end(), [](const TBreak& a, const TBreak& b) {
      return TBreak::Key(a.BreakData) < TBreak::Key(b.BreakData);
    });
    Sorted = true;
  }

 protected:
  std::vector<TBreak> FList;
};

class THPageBreakList : public TPageBreakList<THPageBreak, THPageBreakRecord> {
 public:
  // A break spanning every column, unless the row has one.
  void AddBreak(int aRow);
};

class TVPageBreakList : public TPageBreakList<TVPageBreak, TVPageBreakRecord> {
 public:
  // A break spanning every row, unless the column has one.
  void AddBreak(int aCol);
};

}  // namespace xls
