// The standard library's reports of a failed operation (a string grown past
// its largest size, an empty std::function called, an allocation refused),
// replaced. The runtime's own throw std::logic_error and its kin, whose
// reference-counted string and the rest they bring would add some 55 KB to
// the setup. Defined here, in the executable alone, they are the ones the
// linker takes. Each still throws, with the same text, an exception that the
// default handler shows, or std::bad_alloc.
#include <new>

#include "framework/exception.h"

namespace std {

void __throw_bad_alloc() { throw std::bad_alloc(); }

void __throw_bad_array_new_length() { throw std::bad_array_new_length(); }

void __throw_logic_error(const char* what) { throw fw::Exception(what); }

void __throw_length_error(const char* what) { throw fw::Exception(what); }

// The format's arguments are left out: the text names the operation.
void __throw_out_of_range_fmt(const char* format, ...) { throw fw::Exception(format); }

void __throw_bad_function_call() { throw fw::Exception("bad_function_call"); }

}  // namespace std
