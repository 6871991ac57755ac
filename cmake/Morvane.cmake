# Helpers shared by every folder of the build.

# An include root that offers one folder under one name: a folder of the build tree holding
# only a link `<name>` to `dir`, added to `target`'s include path with `scope` (PUBLIC,
# INTERFACE or PRIVATE). A target thus sees "<name>/..." headers only when it links `target`,
# and no sibling folder of `dir` through it.
function(morvane_include_root target scope name dir)
  set(_root ${CMAKE_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${_root})
  file(CREATE_LINK ${dir} ${_root}/${name} SYMBOLIC)
  target_include_directories(${target} ${scope} ${_root})
endfunction()

# A platform layer: one shared library, sources globbed from its folder, headers included as
# "<layer>/<file>.h" by the layer itself and by targets that link it, and by no other.
# SUBDIRS: folders below the layer's own whose sources belong to the library too.
function(morvane_platform_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SUBDIRS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(_dir IN LISTS ARG_SUBDIRS)
    file(GLOB _more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.cpp)
    list(APPEND _sources ${_more})
  endforeach()
  add_library(${name} SHARED ${_sources})
  get_filename_component(_layer ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  morvane_include_root(${name} PUBLIC ${_layer} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# An internal library of a component or tool: the part its tests link as well, so that those
# sources are compiled once. Static, position-independent, with a component's hidden symbols.
# INCLUDES: the include roots its users need for its headers.
function(morvane_internal_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;INCLUDES" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PUBLIC ${ARG_INCLUDES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# A component file (Riffwright.dll, Tessel.ax, ...): a shared object that exports only the
# in-process server entry points. Sources: SOURCES, or every .cpp below the folder but those of
# the INTERNAL libraries it links (morvane_internal_library).
function(morvane_component target file_name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;INTERNAL" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  foreach(_internal IN LISTS ARG_INTERNAL)
    get_target_property(_internal_sources ${_internal} SOURCES)
    get_target_property(_internal_dir ${_internal} SOURCE_DIR)
    foreach(_source IN LISTS _internal_sources)
      get_filename_component(_source ${_source} ABSOLUTE BASE_DIR ${_internal_dir})
      list(REMOVE_ITEM ARG_SOURCES ${_source})
    endforeach()
  endforeach()
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_INTERNAL})
  get_filename_component(_stem ${file_name} NAME_WE)
  get_filename_component(_ext ${file_name} EXT)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${_stem} SUFFIX ${_ext}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
endfunction()

# A registration script (.rgs) as a text resource of a component: <dir>/<name>.rgs becomes
# `k<name>Rgs` in the generated "<name>_rgs.h" on the target's include path.
function(morvane_embed_rgs target dir name)
  set(_rgs ${dir}/${name}.rgs)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_rgs})
  file(READ ${_rgs} MORVANE_RGS_TEXT)
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}_rgs.h
    CONTENT "// Made by the build from ${name}.rgs.\n#pragma once\ninline constexpr char k${name}Rgs[] = R\"rgs(@MORVANE_RGS_TEXT@)rgs\";\n"
    @ONLY)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# Environment every test runs in: no test may touch the user's registry or power anything off.
set(MORVANE_TEST_ENV
  "MORVANE_SHUTDOWN_LOG=${CMAKE_BINARY_DIR}/test-shutdown.log"
  "MORVANE_REGISTRY=${CMAKE_BINARY_DIR}/test-registry.reg"
  "MORVANE_BIN_DIR=${MORVANE_BIN_DIR}"
  "MORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "MORVANE_SHARED_MEDIA=${CMAKE_SOURCE_DIR}/tests/data/real-media"
  "QT_QPA_PLATFORM=offscreen"
  # Sanitizer builds: leaks system libraries keep until exit are not ours to report, nor races
  # inside libraries built without the thread sanitizer. Programs the tests start inherit both.
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp:print_suppressions=0")

# Every test executable marked THREADS, for CI's thread-sanitizer pass to build alone.
if(NOT TARGET threaded_tests)
  add_custom_target(threaded_tests)
endif()

# One GoogleTest executable per area, its cases registered one by one.
# MEDIA: the tests need the media fixtures (tests/fixtures), found through $MORVANE_FIXTURES.
# TESTKIT: the tests use what tests/common shares (process runner, outside readers, media
# lookup, hosts).
# Labels: `fast` for every test, but `slow` for those whose names match one of the SLOW regular
# expressions (tests that take more than about 5 s), so that `ctest -L fast` is a quick loop.
# THREADS: the tests run work on several threads (graphs, encoder workers, message queues, UI
# threads); their fast ones also carry `threads`, which CI runs under the thread sanitizer.
function(morvane_test name)
  cmake_parse_arguments(ARG "MEDIA;TESTKIT;THREADS" "" "SOURCES;DEPS;LABELS;SLOW" ${ARGN})
  # Every executable carries the per-test deadline (tests/common/main/test_deadline.cpp).
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/common/main/test_deadline.cpp)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(ARG_TESTKIT)
    target_link_libraries(${name} PRIVATE morvane_testkit)
  endif()
  set(_labels ${ARG_LABELS})
  if(NOT _labels)
    set(_labels fast)
  endif()
  if(ARG_THREADS)
    list(APPEND _labels threads)
    add_dependencies(threaded_tests ${name})
  endif()
  set(_env ${MORVANE_TEST_ENV})
  set(_fixtures "")
  if(ARG_MEDIA)
    list(APPEND _env "MORVANE_FIXTURES=${CMAKE_BINARY_DIR}/fixtures")
    set(_fixtures "FIXTURES_REQUIRED media")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS)
  # gtest_discover_tests (CMake 3.25) splits a list-valued ENVIRONMENT into separate
  # arguments, so the properties are set on the discovered tests by an include file that runs
  # after the discovery's own.
  # Labels are set once per test: a second set_tests_properties adds to them, not replaces.
  set(_slow_regex "^$")
  if(ARG_SLOW)
    list(JOIN ARG_SLOW "|" _slow_regex)
  endif()
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${_env}\" ${_fixtures})\n"
    "  set(_slow \${${name}_TESTS})\n"
    "  list(FILTER _slow INCLUDE REGEX \"${_slow_regex}\")\n"
    "  set(_quick \${${name}_TESTS})\n"
    "  list(FILTER _quick EXCLUDE REGEX \"${_slow_regex}\")\n"
    "  if(_quick)\n"
    "    set_tests_properties(\${_quick} PROPERTIES LABELS \"${_labels}\")\n"
    "  endif()\n"
    "  if(_slow)\n"
    "    set_tests_properties(\${_slow} PROPERTIES LABELS slow)\n"
    "  endif()\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
endfunction()
