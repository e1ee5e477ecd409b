// The setup's 8-bit string: characters of the system code page, always
// followed by a zero, so that every Windows "A" call takes it as it is.
//
// The standard library's string brings its whole object into a static build
// (25 KB and more, growing with the compiler's version), and it can only be
// trimmed through the runtime's private members, which each version renames.
// This one has the few operations the setup uses, each made once, here.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace fw {

class String {
 public:
  String() = default;
  String(const char* text);  // NOLINT: a literal is a string wherever one is asked for
  String(const char* text, size_t length);
  String(size_t count, char c);
  // Any string type of the standard's shape (a test's std::string, say).
  template <class Other, class = decltype(std::declval<const Other&>().c_str()),
            class = decltype(std::declval<const Other&>().size())>
  String(const Other& other) : String(other.c_str(), other.size()) {}  // NOLINT
  // And back.
  template <class Other, class = decltype(std::declval<const Other&>().c_str()),
            class = std::enable_if_t<!std::is_same_v<Other, String>>>
  operator Other() const {  // NOLINT
    return Other(c_str(), size_);
  }
  String(const String& other);
  String(String&& other) noexcept;
  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;
  ~String();

  const char* c_str() const { return data_ ? data_ : ""; }
  const char* data() const { return c_str(); }
  // Room for size() characters and the zero after them; null while empty and never grown.
  char* data() { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](size_t index) const { return data_[index]; }
  char& operator[](size_t index) { return data_[index]; }
  char back() const { return data_[size_ - 1]; }
  const char* begin() const { return c_str(); }
  const char* end() const { return c_str() + size_; }

  String& append(const char* text, size_t length);
  String& operator+=(const String& text) { return append(text.data_ ? text.data_ : "", text.size_); }
  String& operator+=(const char* text);
  String& operator+=(char c) { return append(&c, 1); }
  void push_back(char c) { append(&c, 1); }
  // New characters are zeros.
  void resize(size_t length);
  void clear() { resize(0); }

  // <0, 0 or >0 as this string sorts before, with or after `text`, byte by byte.
  int compare(const char* text) const;

 private:
  void Reserve(size_t capacity);

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

String operator+(const String& left, const String& right);
String operator+(const String& left, const char* right);
String operator+(const char* left, const String& right);
String operator+(const String& left, char right);

inline bool operator==(const String& left, const char* right) { return left.compare(right) == 0; }
inline bool operator==(const String& left, const String& right) {
  return left.size() == right.size() && left.compare(right.c_str()) == 0;
}
inline bool operator!=(const String& left, const char* right) { return !(left == right); }
inline bool operator!=(const String& left, const String& right) { return !(left == right); }

// The decimal digits of `value`.
String IntToStr(int value);

// Written as its characters to any stream that takes them (a test's std::ostream).
template <class Stream, class = decltype(std::declval<Stream&>() << "")>
Stream& operator<<(Stream& out, const String& text) {
  out << text.c_str();
  return out;
}

}  // namespace fw
