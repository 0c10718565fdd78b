# sf_add_test(<name> SOURCES ... LIBS ...): one GoogleTest executable, its tests registered with ctest.
find_package(GTest REQUIRED)
include(GoogleTest)
function(sf_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE SKYFANG_DATA_DIR="${SKYFANG_DATA_DIR}"
                             SKYFANG_BINARY="$<TARGET_FILE_DIR:${name}>/../../skyfang")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  # The environment goes on the discovered tests from a file of our own read after the discovery's:
  # gtest_discover_tests(PROPERTIES ENVIRONMENT "A;B") keeps only A (B turns into a property name).
  # A home of the tests' own in the build tree: no test reads or writes the user's progress,
  # settings or screenshots, even through a default path.
  set(home "${CMAKE_BINARY_DIR}/test-home")
  file(MAKE_DIRECTORY "${home}/data" "${home}/config" "${home}/pictures")
  set(env_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake")
  file(WRITE "${env_file}" "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT\n"
       "    \"ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy;HOME=${home};XDG_DATA_HOME=${home}/data;"
       "XDG_CONFIG_HOME=${home}/config;XDG_PICTURES_DIR=${home}/pictures\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${env_file}")
  # The whole binary once more in one process, in a shuffled order: a test that leans on what an
  # earlier one left behind (process-wide state) fails here, where one process per test hides it.
  # The seed is fixed so a failure repeats; GTEST_RANDOM_SEED in the environment does not override it.
  # Once is enough: the sanitizer build, several times slower, would spend most of its run on it.
  if(SKYFANG_SANITIZE)
    return()
  endif()
  add_test(NAME ${name}_shuffled COMMAND ${name} --gtest_shuffle --gtest_random_seed=7)
  # The longest entries: start them first so a parallel ctest does not end waiting on them.
  set_tests_properties(${name}_shuffled PROPERTIES TIMEOUT 1800 COST 10000 ENVIRONMENT
    "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy;HOME=${home};XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;XDG_PICTURES_DIR=${home}/pictures")
endfunction()

# sf_add_bench(<name> SOURCES ... LIBS ...): one Google Benchmark executable in build/benchmarks/.
function(sf_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE SKYFANG_DATA_DIR="${SKYFANG_DATA_DIR}")
endfunction()
