// An ordered list of 8-bit strings, indexed from 0.
#pragma once

#include "framework/exception.h"
#include "framework/list.h"
#include "framework/text.h"

namespace fw {

class TStringList {
 public:
  void Add(const String& text) { items_.push_back(text); }
  int Count() const { return static_cast<int>(items_.size()); }
  const String& operator[](int index) const {
    if (index < 0 || index >= Count()) throw Exception("List index out of bounds (" + IntToStr(index) + ")");
    return items_[static_cast<size_t>(index)];
  }
  void Assign(const TStringList& other) { items_ = other.items_; }
  void Clear() { items_.clear(); }

 private:
  List<String> items_;
};

}  // namespace fw
