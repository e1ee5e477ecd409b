// An ordered list of 8-bit strings, indexed from 0.
#pragma once

#include "framework/failure.h"
#include "framework/list.h"
#include "framework/text.h"

namespace fw {

class TStringList {
 public:
  void Add(const String& text) { items_.push_back(text); }
  int Count() const { return static_cast<int>(items_.size()); }
  // The entry at `index` into `item`; the string list's error "List index out
  // of bounds (<index>)" for an index outside the list, `item` unchanged.
  Failure Get(int index, String& item) const {
    if (index < 0 || index >= Count()) return Failure("List index out of bounds (" + IntToStr(index) + ")");
    item = items_[static_cast<size_t>(index)];
    return Failure();
  }
  // Every entry in order, for a walk that no index can leave.
  const String* begin() const { return items_.begin(); }
  const String* end() const { return items_.end(); }
  void Assign(const TStringList& other) { items_ = other.items_; }
  void Clear() { items_.clear(); }

 private:
  List<String> items_;
};

}  // namespace fw
