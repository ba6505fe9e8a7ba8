# Shared helpers for the project's targets.
include(GoogleTest)

# A library made of every .cpp below DIR (recursively).
function(pastime_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${PASTIME_WARNINGS})
endfunction()

# One GoogleTest executable per test directory: every *_test.cpp in DIR.
# Extra arguments are libraries to link. Tests are discovered when run.
function(pastime_test_dir name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${PASTIME_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    PASTIME_RES_DIR="${PASTIME_RES_DIR}"
    PASTIME_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PASTIME_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    # One value per property: discovery splits a list value into separate property names.
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen" ENVIRONMENT_MODIFICATION "SDL_AUDIODRIVER=set:dummy")
endfunction()
