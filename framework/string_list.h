// An ordered list of 8-bit strings, indexed from 0.
#pragma once

#include <string>
#include <vector>

namespace fw {

class TStringList {
 public:
  void Add(const std::string& text) { items_.push_back(text); }
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& operator[](int index) const { return items_.at(static_cast<size_t>(index)); }
  void Assign(const TStringList& other) { items_ = other.items_; }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::string> items_;
};

}  // namespace fw
