// The allocation functions of the setup, in place of the C++ runtime's: the
// runtime's throw std::bad_alloc when memory runs out, and that one throw
// brings in the whole unwinder and the runtime's exception support (some
// 38 KB). These take memory from the C library and, when there is none, end
// in the last-resort path: its box, then exit code 7 (launch/exit_codes.h).
// They are linked into the executable alone, where they replace the
// runtime's; the tests' programs keep the runtime's.
#include <cstdlib>
#include <new>

#include "launch/last_resort.h"

namespace {

void* Allocate(std::size_t size) {
  // malloc(0) may give null on success; a C++ allocation of 0 bytes may not.
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  EndWithLastResort("Out of memory");
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
