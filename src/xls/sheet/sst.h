// The shared string table: every string of the SST record kept in its stored form in
// one arena, 12 header bytes apiece, addressed by arena offsets that never move while
// the workbook is open. Cells hold offsets, so sorting the list never touches them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/sheet/strings.h"

namespace xls {

// SST: total references at 0, unique string count at 4, then the strings.
class TSSTRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::uint32_t Count() const { return GetU32(4); }
};

inline constexpr std::size_t kSSTEntryHeader = 12;
inline constexpr std::size_t kSSTArenaStep = 8290304;

struct TMemSST {
  std::unique_ptr<std::uint8_t[]> Buffer;
  std::size_t Capacity = 0;
  std::size_t UsedSize = 0;
};

class TSST {
 public:
  TSST();

  TMemSST MemSST;

  std::size_t Count() const { return FList.size(); }
  // The arena offset of list position i.
  std::int32_t operator[](std::size_t i) const {
    SortIfPending();
    return FList.at(i);
  }
  void Clear();

  void Load(const TSSTRecord& aSSTRecord);
  // Puts the list in entry order. The work is done when the order is first needed: a
  // workbook that is only read never looks the list up again after loading.
  void Sort() { FSortPending = true; }
  // Whether an entry equal to the one at arena offset s is listed; Index is its list
  // position or where it would be inserted.
  bool Find(std::int32_t s, std::size_t& Index) const;
  std::size_t AddString(std::u16string_view s, const TRTFRunList* RTFRuns = nullptr);
  void FixRefs();
  const std::uint8_t* GetEntry(std::int32_t aEntry) const;

  std::uint16_t RefCount(std::int32_t aEntry) const;
  void AddRef(std::int32_t aEntry);
  void Release(std::int32_t aEntry);
  std::u16string AsString(std::int32_t aEntry) const;
  TRichString AsRichString(std::int32_t aEntry) const;
  // The text straight to UTF-8, without the UTF-16 copy and the formatting runs: every
  // text cell of a sheet is read this way.
  std::string AsUtf8(std::int32_t aEntry) const;
  // The same written over out's content: a caller reading many texts keeps one buffer.
  void ReadUtf8(std::int32_t aEntry, std::string& out) const;

 private:
  std::size_t EntrySize(std::int32_t aEntry) const;  // header included
  int CompareEntries(std::int32_t a, std::int32_t b) const;
  std::uint8_t* Reserve(std::size_t aSize);
  void SortIfPending() const {
    if (FSortPending) SortNow();
  }
  void SortNow() const;
  // The order is a cache of the entries' content, so a const lookup may settle it.
  mutable std::vector<std::int32_t> FList;
  mutable bool FSortPending = false;
};

inline constexpr std::uint16_t kIdLabelSST = 0x00FD;

// LABELSST: a cell whose text is an entry of the shared string table.
class TLabelSSTRecord : public TCellRecord {
 public:
  using TCellRecord::TCellRecord;
  ~TLabelSSTRecord() override;

  std::int32_t pSSTEntry = -1;  // arena offset of the entry, -1 while not attached
  TSST* FSST = nullptr;         // not owned

  void AttachToSST(TSST& aSST);
  std::u16string AsString() const;
  TRichString AsRichString() const;
  void SetAsString(std::u16string_view aValue);
  void SetAsRichString(const TRichString& aValue);
  TCellVariant GetValue() const override;
  std::unique_ptr<TBaseRecord> DoCopyTo(TRecordMaker aMaker) const override;
};

}  // namespace xls
