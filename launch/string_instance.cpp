// The 8-bit string's members that the setup uses, made here rather than taken
// from the runtime, whose one object holding them all (some 33 KB) would come
// in whole. Made in an object of our own, each has a section of its own and
// costs only its own bytes. The runtime's headers declare these members as
// made in the runtime; this file alone does without those declarations, so
// that what the members below call is made here as well. A member missing
// here is taken from the runtime as before: the setup still links, larger.
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0
#include <string>

using String = std::string;

template void String::_M_dispose();
template void String::_M_construct(size_type, char);
template String::pointer String::_M_create(size_type&, size_type);
template void String::_M_assign(const String&);
template String& String::_M_append(const char*, size_type);
template String& String::_M_replace(size_type, size_type, const char*, size_type);
template void String::_S_copy(char*, const char*, size_type);
template String::basic_string(const String&);
template String::basic_string(String&&);
template String& String::append(const char*);
template String& String::append(const String&);
template int String::compare(const String&) const;
template int String::compare(const char*) const;
template String& String::insert(size_type, const char*);
template void String::push_back(char);
template void String::reserve(size_type);
template void String::resize(size_type);

// One of a set of overloads that a template shares, so it is named through
// its address; access is not checked for the arguments of an explicit
// instantiation.
template <auto Member>
struct Made {
  static constexpr auto member = Member;
};
template struct Made<static_cast<void (*)(char*, const char*, const char*)>(&String::_S_copy_chars)>;
