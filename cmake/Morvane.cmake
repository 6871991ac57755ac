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

# A component file (Riffwright.dll, Tessel.ax, ...): a shared object that exports only the
# in-process server entry points. Sources: SOURCES, or every .cpp below the folder.
function(morvane_component target file_name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${target} MODULE ${ARG_SOURCES})
  get_filename_component(_stem ${file_name} NAME_WE)
  get_filename_component(_ext ${file_name} EXT)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${_stem} SUFFIX ${_ext}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
endfunction()

# Environment every test runs in: no test may touch the user's registry or power anything off.
set(MORVANE_TEST_ENV
  "MORVANE_SHUTDOWN_LOG=${CMAKE_BINARY_DIR}/test-shutdown.log"
  "MORVANE_REGISTRY=${CMAKE_BINARY_DIR}/test-registry.reg"
  "MORVANE_BIN_DIR=${MORVANE_BIN_DIR}"
  "MORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "MORVANE_SHARED_MEDIA=${CMAKE_SOURCE_DIR}/tests/data/real-media"
  "QT_QPA_PLATFORM=offscreen"
  # Sanitizer builds: leaks system libraries keep until exit are not ours to report.
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")

# One GoogleTest executable per area, its cases registered one by one.
# MEDIA: the tests need the media fixtures (tests/fixtures), found through $MORVANE_FIXTURES.
function(morvane_test name)
  cmake_parse_arguments(ARG "MEDIA" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set(_labels ${ARG_LABELS})
  if(NOT _labels)
    set(_labels fast)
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
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${_env}\"\n"
    "    LABELS \"${_labels}\" ${_fixtures})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
endfunction()
