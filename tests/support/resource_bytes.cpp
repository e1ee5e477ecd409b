// Writes one resource of an executable to a file, so that scripts can compare
// it byte for byte: resource_bytes <image> <name> <type number> <out file>.
// Reads the image as data, so a 32-bit image is read by the 64-bit tool too.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: resource_bytes <image> <name> <type number> <out file>\n");
    return 2;
  }
  HMODULE image = ::LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!image) {
    std::fprintf(stderr, "cannot read %s: error %lu\n", argv[1], ::GetLastError());
    return 1;
  }
  LPCSTR type = MAKEINTRESOURCEA(std::atoi(argv[3]));
  HRSRC found = ::FindResourceA(image, argv[2], type);
  const void* bytes = found ? ::LockResource(::LoadResource(image, found)) : nullptr;
  if (!bytes) {
    std::fprintf(stderr, "%s has no resource %s of type %s\n", argv[1], argv[2], argv[3]);
    return 1;
  }
  DWORD size = ::SizeofResource(image, found);
  HANDLE out = ::CreateFileA(argv[4], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  bool ok = out != INVALID_HANDLE_VALUE && ::WriteFile(out, bytes, size, &written, nullptr) && written == size;
  if (!ok) std::fprintf(stderr, "cannot write %s: error %lu\n", argv[4], ::GetLastError());
  if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
  ::FreeLibrary(image);
  return ok ? 0 : 1;
}
