// Owning record lists that keep their written size current on every change, so a
// writer never walks the records to size a section.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/cell_value.h"

namespace xls {

// An owning object list.
template <typename T>
class TBaseList {
 public:
  virtual ~TBaseList() = default;
  std::size_t Count() const { return FList.size(); }
  T* operator[](std::size_t i) const { return FList.at(i).get(); }
  T* Items(std::size_t i) const { return FList.at(i).get(); }
  void Clear() { FList.clear(); }
  auto begin() const { return FList.begin(); }
  auto end() const { return FList.end(); }

 protected:
  std::vector<std::unique_ptr<T>> FList;
};

class TBaseRecordList : public TBaseList<TBaseRecord> {
 public:
  std::int64_t FTotalSize = 0;

  virtual std::size_t Add(std::unique_ptr<TBaseRecord> aRecord);
  virtual void Insert(std::size_t aIndex, std::unique_ptr<TBaseRecord> aRecord);
  virtual void Delete(std::size_t aIndex);
  // Hands the record at aIndex back to the caller and forgets its size.
  std::unique_ptr<TBaseRecord> Extract(std::size_t aIndex);
  void Clear();
  void AdaptSize(std::int64_t Delta) { FTotalSize += Delta; }
  std::int64_t TotalSize() const { return FTotalSize; }
  void SaveToStream(TStream& DataStream) const;
  // Appends deep copies of aList's records; aMaker rebuilds the classes.
  void CopyFrom(const TBaseRecordList& aList, TRecordMaker aMaker);
};

// A record list whose members are all of class T.
template <typename T>
class TTypedRecordList : public TBaseRecordList {
 public:
  T* operator[](std::size_t i) const { return static_cast<T*>(FList.at(i).get()); }
  T* Items(std::size_t i) const { return static_cast<T*>(FList.at(i).get()); }
  std::size_t Add(std::unique_ptr<T> aRecord) { return TBaseRecordList::Add(std::move(aRecord)); }

 private:
  // Members of another class would break the typed accessors.
  using TBaseRecordList::Add;
};

// Members ordered by column on demand: appending clears Sorted, the first search sorts.
class TBaseRowColRecordList : public TBaseRecordList {
 public:
  bool Sorted = false;

  std::size_t Add(std::unique_ptr<TBaseRecord> aRecord) override;
  void Insert(std::size_t aIndex, std::unique_ptr<TBaseRecord> aRecord) override;
  TBaseRowColRecord* operator[](std::size_t i) const { return static_cast<TBaseRowColRecord*>(FList.at(i).get()); }
  TBaseRowColRecord* Items(std::size_t i) const { return operator[](i); }

  void Sort();
  // Whether a member has column aItem; Index is its position or where it would go.
  bool Find(int aItem, std::size_t& Index);
  void SaveRangeToStream(TStream& DataStream, const TXlsCellRange& CellRange) const;
  std::int64_t TotalRangeSize(const TXlsCellRange& CellRange) const;
};

}  // namespace xls
