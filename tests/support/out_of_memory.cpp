// Asks the setup's allocation functions for more memory than there is, on a
// thread of its own, as the setup would when memory runs out: they end in the
// last-resort path (a box, then exit code 7), which the launch test answers.
#include <windows.h>

#include <cstdio>
#include <new>

int main() {
  HANDLE thread = ::CreateThread(
      nullptr, 0,
      [](void*) -> DWORD {
        // Half the address space: no system gives that much at once.
        void* volatile memory = ::operator new(static_cast<size_t>(-1) / 2);
        std::printf("allocated %p\n", memory);
        return 0;
      },
      nullptr, 0, nullptr);
  ::WaitForSingleObject(thread, INFINITE);
  return 0;
}
