// The 32-bit release installer, checked by reading the file: a PE32 GUI
// executable for i386 that needs only Windows' own DLLs and carries its
// payload, icons and manifest.
#include <gtest/gtest.h>

#include <windows.h>
#include <imagehlp.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/installer_process.h"

using namespace testing_support;

namespace {

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// The first `count` bytes of a file: its headers, without reading a payload of 128 MiB.
std::vector<unsigned char> ReadFileHead(const std::string& path, size_t count) {
  std::vector<unsigned char> bytes(count);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Just enough of the PE format to read the headers and the import table.
class PeImage {
 public:
  explicit PeImage(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

  bool HasPeSignature() const {
    return bytes_.size() > 0x40 && bytes_[0] == 'M' && bytes_[1] == 'Z' && At<DWORD>(PeOffset()) == 0x00004550;
  }
  WORD Machine() const { return File().Machine; }
  WORD OptionalMagic() const { return At<WORD>(OptionalOffset()); }
  WORD Subsystem() const { return Optional32().Subsystem; }
  bool IsDll() const { return (File().Characteristics & IMAGE_FILE_DLL) != 0; }

  // Where the data of the section `name` starts in the file; 0 when there is none.
  DWORD SectionFileOffset(const char* name) const {
    for (WORD i = 0; i < File().NumberOfSections; ++i) {
      auto section = At<IMAGE_SECTION_HEADER>(SectionTable() + i * sizeof(IMAGE_SECTION_HEADER));
      if (std::strncmp(reinterpret_cast<const char*>(section.Name), name, IMAGE_SIZEOF_SHORT_NAME) == 0)
        return section.PointerToRawData;
    }
    return 0;
  }

  // The size of the section `name` in memory; 0 when there is none. (A
  // section's name is cut to 8 characters in the image: ".eh_frame" is ".eh_fram".)
  DWORD SectionSize(const char* name) const {
    for (WORD i = 0; i < File().NumberOfSections; ++i) {
      auto section = At<IMAGE_SECTION_HEADER>(SectionTable() + i * sizeof(IMAGE_SECTION_HEADER));
      if (std::strncmp(reinterpret_cast<const char*>(section.Name), name, IMAGE_SIZEOF_SHORT_NAME) == 0)
        return section.Misc.VirtualSize;
    }
    return 0;
  }

  std::set<std::string> ImportedDlls() const {
    std::set<std::string> names;
    const IMAGE_DATA_DIRECTORY imports = DataDirectory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (imports.VirtualAddress == 0) return names;
    for (size_t at = ToOffset(imports.VirtualAddress);; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
      auto descriptor = At<IMAGE_IMPORT_DESCRIPTOR>(at);
      if (descriptor.Name == 0) break;
      names.insert(Lower(reinterpret_cast<const char*>(&bytes_.at(ToOffset(descriptor.Name)))));
    }
    return names;
  }

  // The functions imported by name from `dll` (in lower case).
  std::set<std::string> ImportedFunctions(const std::string& dll) const {
    std::set<std::string> names;
    const IMAGE_DATA_DIRECTORY imports = DataDirectory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (imports.VirtualAddress == 0) return names;
    const bool wide = OptionalMagic() == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
    for (size_t at = ToOffset(imports.VirtualAddress);; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
      auto descriptor = At<IMAGE_IMPORT_DESCRIPTOR>(at);
      if (descriptor.Name == 0) break;
      if (Lower(reinterpret_cast<const char*>(&bytes_.at(ToOffset(descriptor.Name)))) != dll) continue;
      const DWORD table = descriptor.OriginalFirstThunk != 0 ? descriptor.OriginalFirstThunk : descriptor.FirstThunk;
      for (size_t thunk = ToOffset(table);; thunk += wide ? 8 : 4) {
        const ULONGLONG entry = wide ? At<ULONGLONG>(thunk) : At<DWORD>(thunk);
        if (entry == 0) break;
        const bool byOrdinal = wide ? (entry & IMAGE_ORDINAL_FLAG64) != 0 : (entry & IMAGE_ORDINAL_FLAG32) != 0;
        // A name entry: the hint, then the name.
        if (!byOrdinal)
          names.insert(reinterpret_cast<const char*>(&bytes_.at(ToOffset(static_cast<DWORD>(entry)) + 2)));
      }
    }
    return names;
  }

 private:
  template <class T>
  T At(size_t offset) const {
    T value{};
    if (offset + sizeof(T) <= bytes_.size()) std::memcpy(&value, &bytes_[offset], sizeof(T));
    return value;
  }
  size_t PeOffset() const { return At<DWORD>(0x3C); }
  IMAGE_FILE_HEADER File() const { return At<IMAGE_FILE_HEADER>(PeOffset() + 4); }
  size_t OptionalOffset() const { return PeOffset() + 4 + sizeof(IMAGE_FILE_HEADER); }
  IMAGE_OPTIONAL_HEADER32 Optional32() const { return At<IMAGE_OPTIONAL_HEADER32>(OptionalOffset()); }
  // The directory entries follow headers of other sizes in a PE32 and a PE32+ (the 64-bit twin).
  IMAGE_DATA_DIRECTORY DataDirectory(int index) const {
    if (OptionalMagic() == IMAGE_NT_OPTIONAL_HDR64_MAGIC)
      return At<IMAGE_OPTIONAL_HEADER64>(OptionalOffset()).DataDirectory[index];
    return Optional32().DataDirectory[index];
  }
  size_t SectionTable() const { return OptionalOffset() + File().SizeOfOptionalHeader; }
  size_t ToOffset(DWORD rva) const {
    for (WORD i = 0; i < File().NumberOfSections; ++i) {
      auto section = At<IMAGE_SECTION_HEADER>(SectionTable() + i * sizeof(IMAGE_SECTION_HEADER));
      if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.Misc.VirtualSize)
        return rva - section.VirtualAddress + section.PointerToRawData;
    }
    return bytes_.size();
  }

  std::vector<unsigned char> bytes_;
};

// The release image loaded as data, so that its resources can be read.
class ReleaseResources {
 public:
  ReleaseResources()
      : module_(::LoadLibraryExA(ReleaseExePath().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~ReleaseResources() {
    if (module_) ::FreeLibrary(module_);
  }
  bool Loaded() const { return module_ != nullptr; }
  std::string Bytes(LPCSTR name, LPCSTR type) const {
    HRSRC found = ::FindResourceA(module_, name, type);
    if (!found) return std::string();
    HGLOBAL loaded = ::LoadResource(module_, found);
    return std::string(static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(module_, found));
  }

 private:
  HMODULE module_;
};

TEST(ReleaseImage, IsAPe32GuiExecutableForI386) {
  PeImage image(ReadFileBytes(ReleaseExePath()));
  ASSERT_TRUE(image.HasPeSignature()) << ReleaseExePath() << " (run scripts/build first)";
  EXPECT_EQ(image.Machine(), IMAGE_FILE_MACHINE_I386);
  EXPECT_EQ(image.OptionalMagic(), IMAGE_NT_OPTIONAL_HDR32_MAGIC);
  EXPECT_EQ(image.Subsystem(), IMAGE_SUBSYSTEM_WINDOWS_GUI);
  EXPECT_FALSE(image.IsDll());
}

// A loader that maps the image from its file, as Wine's does, maps a section
// only from a page-aligned offset and reads any other whole: the payload's
// section lies at one in every installer, so that no start reads the payload.
// The image checksum, rewritten after the move, is still right.
TEST(ReleaseImage, ThePayloadsSectionStartsAtAPageAlignedOffsetAndTheChecksumHolds) {
  for (const std::string& exe : {ReleaseExePath(), SetupExePath(), LargeSetupExePath()}) {
    SCOPED_TRACE(exe);
    PeImage image(ReadFileHead(exe, 4096));
    ASSERT_TRUE(image.HasPeSignature());
    const DWORD offset = image.SectionFileOffset(".rsrc");
    EXPECT_NE(offset, 0u);
    EXPECT_EQ(offset % 4096, 0u);
    DWORD stored = 0;
    DWORD computed = 0;
    ASSERT_EQ(::MapFileAndCheckSumA(exe.c_str(), &stored, &computed), CHECKSUM_SUCCESS);
    EXPECT_EQ(stored, computed);
  }
}

// What a maker ships beside the plug-in, whichever compiler built it: the
// release less its payload. (scripts/bench prints where its bytes come from.)
TEST(ReleaseImage, TheStubIsAtMost71KiB) {
  const size_t release = ReadFileBytes(ReleaseExePath()).size();
  const size_t payload = ReadFileBytes(ReleasePayloadPath()).size();
  ASSERT_GT(payload, 0u) << ReleasePayloadPath();
  ASSERT_GT(release, payload);
  EXPECT_LE(release - payload, 71u * 1024) << "the stub is " << release - payload << " bytes";
}

// Built without exceptions and unwind tables, and without the C start-up,
// the release's unwind section holds only the few tables of libgcc's helpers
// (132 bytes by GCC 12): the setup's own functions have none (they were 11 KB
// with exceptions), and the start-up's 2 KB went with it.
TEST(ReleaseImage, CarriesNoUnwindTablesOfItsOwn) {
  PeImage image(ReadFileHead(ReleaseExePath(), 4096));
  ASSERT_TRUE(image.HasPeSignature());
  EXPECT_LT(image.SectionSize(".eh_frame"), 512u);
}

// The setup starts at its own entry point: nothing of the C start-up is
// linked, so none of the C library's functions that only the start-up and its
// exit call is imported, and what is imported is what the setup itself calls.
TEST(ReleaseImage, ImportsNothingOfTheCStartUp) {
  const std::set<std::string> startUpOnly = {
      "__getmainargs", "__set_app_type", "__setusermatherr", "__p__acmdln", "__p__commode", "__p__fmode", "__initenv",
      "_initterm",     "_amsg_exit",     "_cexit",           "_onexit",     "exit",         "abort",      "signal",
      "_iob",          "fwrite",         "vfprintf",         "calloc"};
  for (const std::string& exe : {ReleaseExePath(), SetupExePath(), LargeSetupExePath()}) {
    SCOPED_TRACE(exe);
    const PeImage image(ReadFileHead(exe, 1 << 20));
    const std::set<std::string> imported = image.ImportedFunctions("msvcrt.dll");
    EXPECT_TRUE(imported.count("malloc")) << "the allocation functions take memory from the C library";
    for (const std::string& name : imported) EXPECT_FALSE(startUpOnly.count(name)) << name;
  }
}

// Windows takes a DLL of the import table from the program's own folder first
// (a downloads folder, where a page can drop any file) unless it is one of the
// system's known DLLs, which come from the system folder always. These are the
// known DLLs of Windows 10 and 11 (the key KnownDLLs of the session manager,
// and ntdll). comctl32 is not one, but the manifest's dependency on common
// controls 6 sends it to the side-by-side store.
const std::set<std::string> kKnownDlls = {
    "advapi32.dll", "clbcatq.dll",  "combase.dll",  "comdlg32.dll", "coml2.dll",   "gdi32.dll",    "gdiplus.dll",
    "imagehlp.dll", "imm32.dll",    "kernel32.dll", "msctf.dll",    "msvcrt.dll",  "normaliz.dll", "nsi.dll",
    "ole32.dll",    "oleaut32.dll", "psapi.dll",    "rpcrt4.dll",   "sechost.dll", "setupapi.dll", "shcore.dll",
    "shell32.dll",  "shlwapi.dll",  "user32.dll",   "wldap32.dll",  "ws2_32.dll",  "ntdll.dll"};

TEST(ReleaseImage, ImportsOnlyKnownDllsAndCommonControlsThroughTheManifest) {
  for (const std::string& exe : {ReleaseExePath(), SetupExePath(), LargeSetupExePath()}) {
    SCOPED_TRACE(exe);
    std::set<std::string> imported = PeImage(ReadFileHead(exe, 1 << 20)).ImportedDlls();
    ASSERT_FALSE(imported.empty());
    for (const std::string& dll : imported) {
      if (dll == "comctl32.dll") continue;
      EXPECT_TRUE(kKnownDlls.count(dll)) << dll << " is no known DLL: a copy beside the setup would be loaded";
    }
  }
  std::string manifest = ReleaseResources().Bytes(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
}

TEST(ReleaseImage, CarriesThe32BitPayloadAsFile1) {
  ReleaseResources resources;
  ASSERT_TRUE(resources.Loaded());
  std::string payload = resources.Bytes("FILE1", MAKEINTRESOURCEA(10));
  std::vector<unsigned char> expected = ReadFileBytes(ReleasePayloadPath());
  ASSERT_FALSE(expected.empty()) << ReleasePayloadPath();
  EXPECT_EQ(payload, std::string(expected.begin(), expected.end()));
  PeImage plugin(std::vector<unsigned char>(payload.begin(), payload.end()));
  EXPECT_TRUE(plugin.HasPeSignature());
  EXPECT_EQ(plugin.Machine(), IMAGE_FILE_MACHINE_I386);
  EXPECT_TRUE(plugin.IsDll());
}

TEST(ReleaseImage, CarriesTheIconsAndTheManifest) {
  ReleaseResources resources;
  ASSERT_TRUE(resources.Loaded());
  EXPECT_FALSE(resources.Bytes("MAINICON", MAKEINTRESOURCEA(14)).empty());
  EXPECT_FALSE(resources.Bytes("PLUGICON", MAKEINTRESOURCEA(14)).empty());
  std::string manifest = resources.Bytes(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos);
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
}

TEST(ReleaseImage, ManifestNamesEveryWindowsFromVistaAndDpiAwareness) {
  std::string manifest = ReleaseResources().Bytes(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  for (const char* os : {"{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                         "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                         "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
    EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + os + "\"/>"), std::string::npos) << os;
  EXPECT_NE(manifest.find("SMI/2016/WindowsSettings\">PerMonitorV2</dpiAwareness>"), std::string::npos);
  EXPECT_NE(manifest.find("SMI/2005/WindowsSettings\">true</dpiAware>"), std::string::npos);
}

// The version resource of the release, read the way Explorer reads it.
class VersionInfo {
 public:
  VersionInfo() {
    DWORD ignored = 0;
    DWORD size = ::GetFileVersionInfoSizeA(ReleaseExePath().c_str(), &ignored);
    data_.resize(size);
    if (size == 0 || !::GetFileVersionInfoA(ReleaseExePath().c_str(), 0, size, data_.data())) data_.clear();
  }
  bool Read() const { return !data_.empty(); }
  VS_FIXEDFILEINFO Fixed() const {
    void* value = nullptr;
    UINT length = 0;
    VS_FIXEDFILEINFO fixed{};
    if (::VerQueryValueA(data_.data(), "\\", &value, &length) && length >= sizeof(fixed))
      std::memcpy(&fixed, value, sizeof(fixed));
    return fixed;
  }
  std::string String(const std::string& name) const {
    void* value = nullptr;
    UINT length = 0;
    std::string path = "\\StringFileInfo\\040904E4\\" + name;
    if (!::VerQueryValueA(data_.data(), path.c_str(), &value, &length)) return "(none)";
    return std::string(static_cast<const char*>(value));
  }

 private:
  std::vector<char> data_;
};

TEST(ReleaseImage, CarriesItsVersionInformation) {
  VersionInfo info;
  ASSERT_TRUE(info.Read());
  VS_FIXEDFILEINFO fixed = info.Fixed();
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed.dwFileVersionMS, MAKELONG(5, 1));
  EXPECT_EQ(fixed.dwFileVersionLS, 0u);
  EXPECT_EQ(fixed.dwProductVersionMS, MAKELONG(5, 1));
  EXPECT_EQ(fixed.dwProductVersionLS, 0u);
  EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));
  const std::pair<const char*, const char*> strings[] = {{"CompanyName", "Quillmere"},
                                                         {"FileDescription", "Kelvara V1.5 Setup"},
                                                         {"FileVersion", "1.5.0.0"},
                                                         {"ProductName", "Kelvara V1.5"},
                                                         {"ProductVersion", "1.5.0.0"},
                                                         {"OriginalFilename", "KelvaraSetup.exe"},
                                                         {"LegalCopyright", "Copyright (C) 2026 Quillmere"}};
  for (const auto& [name, expected] : strings) EXPECT_EQ(info.String(name), expected) << name;
}

}  // namespace
