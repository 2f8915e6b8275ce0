# One static library per layer, from every .cpp in its folder except the *_main.cpp files,
# which are the executables' entry points.
function(amort_layer name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  if(sources)
    add_library(amort_${name} STATIC ${sources})
    target_include_directories(amort_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(amort_${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(amort_${name} INTERFACE)
    target_include_directories(amort_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(amort_${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# One test executable per folder, from every *_test.cpp in it.
function(amort_tests name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(sources)
    add_executable(${name}_tests ${sources})
    target_link_libraries(${name}_tests PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "AMORT_BUILD_DIR=${PROJECT_BINARY_DIR}")
  endif()
endfunction()
