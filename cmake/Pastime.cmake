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
# LABELS ... tags every test of the directory (for example no-asan).
function(pastime_test_dir name dir)
  cmake_parse_arguments(T "" "" "LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_compile_options(${name} PRIVATE ${PASTIME_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_UNPARSED_ARGUMENTS} GTest::gmock GTest::gtest)
  target_compile_definitions(${name} PRIVATE
    PASTIME_RES_DIR="${PASTIME_RES_DIR}"
    PASTIME_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PASTIME_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # One value per property: discovery splits a list value into separate
  # property names. The test presets set the same drivers for other tests.
  set(props ENVIRONMENT "SDL_VIDEODRIVER=offscreen" ENVIRONMENT_MODIFICATION "SDL_AUDIODRIVER=set:dummy")
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# A level generator run at build time. It compiles the rule-core sources it
# needs itself, optimised and without sanitizers whatever the build type, so
# proving the levels stays quick in debug and sanitizer builds too. It writes
# OUTPUT/manifest.json (and the level files) and the app depends on it.
function(pastime_generator name main)
  cmake_parse_arguments(G "" "OUTPUT;COMMENT" "SOURCES" ${ARGN})
  set(srcs ${main} ${PROJECT_SOURCE_DIR}/src/common/grid_types.cpp ${PROJECT_SOURCE_DIR}/src/common/grid_tools.cpp)
  foreach(s ${G_SOURCES})
    list(APPEND srcs ${PROJECT_SOURCE_DIR}/src/${s})
  endforeach()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${PASTIME_WARNINGS} -O2 -fno-sanitize=all)
  target_link_options(${name} PRIVATE -fno-sanitize=all)
  target_link_libraries(${name} PRIVATE nlohmann_json::nlohmann_json Threads::Threads)
  add_custom_command(OUTPUT ${G_OUTPUT}/manifest.json
    COMMAND ${name} --out ${G_OUTPUT}
    DEPENDS ${name}
    COMMENT "${G_COMMENT}")
  add_custom_target(${name}_files ALL DEPENDS ${G_OUTPUT}/manifest.json)
  add_dependencies(pastime ${name}_files)
endfunction()
