# One static library per source folder, from every .cpp in it except the *_main.cpp files, which
# are the executables' entry points. Sources name headers by their path under src/
# ("console/printers/PrinterChoice.h"); which folders a folder may include is the table in
# ARCHITECTURE.md, checked by scripts/check-includes.
function(amort_layer name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  add_library(amort_${name} STATIC ${sources})
  target_include_directories(amort_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(amort_${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# A program of the project, built into the build tree's bin/ folder; installed into bin/ unless
# TEST_ONLY (a helper the tests run).
function(amort_program name main)
  cmake_parse_arguments(ARG "TEST_ONLY" "" "DEPENDS" ${ARGN})
  add_executable(${name} ${main})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  if(NOT ARG_TEST_ONLY)
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()

# An executable of the build tree outside bin/ (a test, a benchmark) that may draw a PDF: it is
# told where the build put the PDF drawing module.
# The Windows build has no module to find.
function(amort_finds_pdf_drawing target)
  if(WIN32)
    return()
  endif()
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/pdf_drawing_module.cpp)
  target_link_libraries(${target} PRIVATE amort_paper)
  target_compile_definitions(${target} PRIVATE
                             AMORT_PDF_DRAWING_MODULE="$<TARGET_FILE:amort_pdf_drawing>")
endfunction()

# One test executable per folder, from every *_test.cpp in it. PROGRAMS are the project's
# programs the tests run: each is built before the tests and its path given to them as
# AMORT_PROGRAM_<NAME> (upper case, "-" as "_"), e.g. AMORT_PROGRAM_AMORT_SCHEDULE. POSIX_ONLY
# files are left out of the Windows build: they drive the programs through POSIX processes and
# pipes, which scripts/test-windows does there with the programs themselves.
function(amort_tests name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PROGRAMS;POSIX_ONLY" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(WIN32)
    foreach(file ${ARG_POSIX_ONLY})
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
  endif()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main)
  amort_finds_pdf_drawing(${name}_tests)
  target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
                             ${PROJECT_SOURCE_DIR}/tests)
  foreach(program ${ARG_PROGRAMS})
    string(TOUPPER "${program}" macro)
    string(REPLACE "-" "_" macro "${macro}")
    add_dependencies(${name}_tests ${program})
    target_compile_definitions(${name}_tests PRIVATE
                               AMORT_PROGRAM_${macro}="$<TARGET_FILE:${program}>")
  endforeach()
  # Labelled by folder, so that a run can pick one folder's tests (ctest -L schedule).
  if(CMAKE_CROSSCOMPILING)
    # Each case alone would start the emulator (wine) once: the whole executable is one test.
    add_test(NAME ${name} COMMAND ${name}_tests)
    set_tests_properties(${name} PROPERTIES LABELS ${name})
  else()
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
  endif()
endfunction()
