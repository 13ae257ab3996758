/*
 * Reads a CONDFMT record's head and ranges through its CONTINUE chain, then loads the CF records
 * that must follow it in the stream. TCFRecord splits its two formulas from the tail of its own
 * body.
 */
#include "xls/sheet/cond_fmt.h"

#include "base/downcast.h"
#include "xls/records/record_reader.h"

namespace xls {

std::vector<std::uint8_t> TCFRecord::Formula1() const {
  // The formulas sit at the end of the body: Formula2 is the last Cce2 bytes and Formula1 is the
  // Cce1 bytes before them. With a 20-byte body, Cce1 = 5 and Cce2 = 3, Formula1 is bytes 12..16
  // and Formula2 is bytes 17..19. The check keeps both out of the 6-byte head.
  const std::size_t a = Cce1(), b = Cce2();
  if (Data.size() < 6 || a + b > Data.size() - 6) return {};
  return {Data.end() - std::ptrdiff_t(a + b), Data.end() - std::ptrdiff_t(b)};
}

std::vector<std::uint8_t> TCFRecord::Formula2() const {
  const std::size_t a = Cce1(), b = Cce2();
  if (Data.size() < 6 || a + b > Data.size() - 6) return {};
  return {Data.end() - std::ptrdiff_t(b), Data.end()};
}

void TCondFmt::LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader,
                              std::unique_ptr<TBaseRecord> First) {
  CFs.Clear();
  RangeValuesList.FList.clear();
  const TBaseRecord* rec = First.get();
  std::int64_t pos = 0;
  // Each read goes through ReadContinuedMem, so a field may straddle a CONTINUE record; rec and
  // pos move along the chain.
  auto u16 = [&] {
    std::uint8_t b[2];
    ReadContinuedMem(rec, pos, 2, b);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
  };
  auto range = [&] {
    TExcelRange r;
    r.R1 = u16();
    r.R2 = u16();
    r.C1 = u16();
    r.C2 = u16();
    return r;
  };
  // Field order: CF count, flags, enclosing range, range count, then the ranges.
  const std::uint16_t count = u16();
  Flag = u16();
  AllRange = range();
  const std::uint16_t ranges = u16();
  // Each range costs 8 bytes of the record, so the count cannot outgrow its data.
  for (std::uint16_t i = 0; i < ranges; ++i) RangeValuesList.FList.push_back(range());
  for (std::uint16_t i = 0; i < count; ++i) {
    // RecordHeader describes the record about to be read, so its id is taken before LoadRecord
    // replaces it; anything but a CF record here fails.
    const std::uint16_t id = RecordHeader.Id;
    std::unique_ptr<TBaseRecord> next = LoadRecord(DataStream, RecordHeader);
    auto cf = TakeAs<TCFRecord>(next);
    if (id != kIdCF || !cf) Fail(kErrInvalidCondFmt);
    CFs.Add(std::move(cf));
  }
}

}  // namespace xls
