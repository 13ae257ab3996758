// Ordered, owning collection with a back-reference to its owner; the base of every
// collection of the contact model. Items are created by the collection (Add, Insert)
// so that they always know the collection they live in.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vcard {

template <typename Item, typename Owner>
class TvCollection {
 public:
  explicit TvCollection(Owner* owner) : owner_(owner) {}
  TvCollection(const TvCollection&) = delete;
  TvCollection& operator=(const TvCollection&) = delete;

  Owner* GetOwner() const { return owner_; }
  int Count() const { return static_cast<int>(items_.size()); }

  Item& Add() {
    items_.push_back(std::make_unique<Item>(this));
    return *items_.back();
  }

  Item& Insert(int index) {
    if (index < 0 || index > Count()) OutOfRange(index);
    auto it = items_.insert(items_.begin() + index, std::make_unique<Item>(this));
    return **it;
  }

  Item& Items(int index) {
    CheckIndex(index);
    return *items_[static_cast<std::size_t>(index)];
  }
  const Item& Items(int index) const {
    CheckIndex(index);
    return *items_[static_cast<std::size_t>(index)];
  }
  Item& operator[](int index) { return Items(index); }
  const Item& operator[](int index) const { return Items(index); }

  // The setter copies the given item into the existing one; the stored object stays.
  void SetItems(int index, const Item& value) { Items(index).Assign(value); }

  void Delete(int index) {
    CheckIndex(index);
    items_.erase(items_.begin() + index);
  }

  void Clear() { items_.clear(); }

  // The XML form of the e-mail, phone and address collections (vcard/xml_form.cpp);
  // defined for those three only.
  std::string ToXml() const;
  // Replaces the entries by those of the XML text; malformed text or a bad value
  // throws and leaves the entries as they were.
  void LoadFromXml(std::string_view xml_data);

  // Moves every item of the other collection to the end of this one; the items
  // themselves stay where they are in memory and learn their new collection.
  void AppendFrom(TvCollection& other) {
    if (&other == this) return;
    items_.reserve(items_.size() + other.items_.size());
    for (auto& item : other.items_) {
      item->Reparent(this);
      items_.push_back(std::move(item));
    }
    other.items_.clear();
  }

  // Replaces the content by copies of the other collection's items.
  void Assign(const TvCollection& other) {
    if (&other == this) return;
    Clear();
    items_.reserve(other.items_.size());
    for (const auto& src : other.items_) Add().Assign(*src);
  }

 private:
  void CheckIndex(int index) const {
    if (index < 0 || index >= Count()) OutOfRange(index);
  }
  [[noreturn]] static void OutOfRange(int index) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }

  Owner* owner_;
  std::vector<std::unique_ptr<Item>> items_;
};

}  // namespace vcard
