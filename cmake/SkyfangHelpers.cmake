# sf_add_test(<name> SOURCES ... LIBS ...): one GoogleTest executable, its tests registered with ctest.
find_package(GTest REQUIRED)
include(GoogleTest)
function(sf_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE SKYFANG_DATA_DIR="${SKYFANG_DATA_DIR}"
                             SKYFANG_BINARY="$<TARGET_FILE_DIR:${name}>/../../skyfang")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endfunction()

# sf_add_bench(<name> SOURCES ... LIBS ...): one Google Benchmark executable in build/benchmarks/.
function(sf_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE SKYFANG_DATA_DIR="${SKYFANG_DATA_DIR}")
endfunction()
