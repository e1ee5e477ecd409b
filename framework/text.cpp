#include "framework/text.h"

#include <cstring>

namespace fw {

String::String(const char* text) : String(text, std::strlen(text)) {}

String::String(const char* text, size_t length) { append(text, length); }

String::String(size_t count, char c) {
  resize(count);
  if (count) std::memset(data_, c, count);
}

String::String(const String& other) { append(other.c_str(), other.size_); }

String::String(String&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

String& String::operator=(const String& other) {
  if (this != &other) {
    size_ = 0;
    append(other.c_str(), other.size_);
  }
  return *this;
}

String& String::operator=(String&& other) noexcept {
  if (this != &other) {
    delete[] data_;
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

String::~String() { delete[] data_; }

void String::Reserve(size_t capacity) {
  if (capacity <= capacity_ && data_) return;
  // Doubling keeps appending one character at a time linear.
  size_t grown = capacity_ * 2 > capacity ? capacity_ * 2 : capacity;
  char* larger = new char[grown + 1];
  if (size_) std::memcpy(larger, data_, size_);
  larger[size_] = '\0';
  delete[] data_;
  data_ = larger;
  capacity_ = grown;
}

String& String::append(const char* text, size_t length) {
  // `text` may lie in this string's own buffer, which Reserve may replace.
  const bool own = data_ && text >= data_ && text <= data_ + size_;
  const size_t offset = own ? static_cast<size_t>(text - data_) : 0;
  Reserve(size_ + length);
  if (own) text = data_ + offset;
  if (length) std::memcpy(data_ + size_, text, length);
  size_ += length;
  data_[size_] = '\0';
  return *this;
}

String& String::operator+=(const char* text) { return append(text, std::strlen(text)); }

void String::resize(size_t length) {
  Reserve(length);
  if (length > size_) std::memset(data_ + size_, 0, length - size_);
  size_ = length;
  data_[size_] = '\0';
}

int String::compare(const char* text) const { return std::strcmp(c_str(), text); }

String operator+(const String& left, const String& right) {
  String joined = left;
  joined += right;
  return joined;
}

String operator+(const String& left, const char* right) {
  String joined = left;
  joined += right;
  return joined;
}

String operator+(const char* left, const String& right) {
  String joined = left;
  joined += right;
  return joined;
}

String operator+(const String& left, char right) {
  String joined = left;
  joined += right;
  return joined;
}

String IntToStr(int value) {
  char digits[12];
  char* end = digits + sizeof(digits);
  char* start = end;
  // Through the unsigned value, so that the most negative int has its digits too.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    *--start = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) *--start = '-';
  return String(start, static_cast<size_t>(end - start));
}

}  // namespace fw
