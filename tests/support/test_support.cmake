# GoogleTest and the library of test helpers, for a tree of tests that drives
# real setup processes. Include it, then call add_test_support().

set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian's googletest package)")
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest's own sources are not held to our warning settings.
foreach(target gtest gtest_main)
  target_compile_options(${target} PRIVATE -Wno-error -w)
endforeach()

# The library `test_support`. The setup the tests run (and the payload it
# carries), the setup carrying a large payload, and the release that is read
# as a file, each with its payload.
function(add_test_support setup_exe setup_payload large_exe large_payload release_exe release_payload)
  set(support ${CMAKE_SOURCE_DIR}/tests/support)
  add_library(test_support STATIC
    ${support}/copy_run.cpp
    ${support}/file_holder.cpp
    ${support}/installer_process.cpp
    ${support}/machine_state.cpp
    ${support}/page_fit.cpp
    ${support}/painted_text.cpp
    ${support}/program_run.cpp
    ${support}/windows_under_test.cpp
    ${support}/wizard_layout.cpp
    ${support}/wizard_driver.cpp)
  target_link_libraries(test_support PUBLIC gtest setup_core)
  # Every test program and driver reads the wizard's windows in the pixels the
  # user sees (a manifest resource, linked into each program that uses the helpers).
  set(manifest_rc ${CMAKE_CURRENT_BINARY_DIR}/dpi_aware.rc)
  file(WRITE ${manifest_rc} "1 24 \"${support}/dpi_aware.manifest\"\n")
  target_sources(test_support INTERFACE ${manifest_rc})
  set_source_files_properties(${manifest_rc} PROPERTIES OBJECT_DEPENDS ${support}/dpi_aware.manifest)
  target_compile_definitions(test_support PUBLIC
    KELVARA_SETUP_EXE="${setup_exe}"
    KELVARA_SETUP_PAYLOAD="${setup_payload}"
    KELVARA_LARGE_SETUP_EXE="${large_exe}"
    KELVARA_LARGE_PAYLOAD="${large_payload}"
    KELVARA_RELEASE_EXE="${release_exe}"
    KELVARA_RELEASE_PAYLOAD="${release_payload}")
endfunction()
