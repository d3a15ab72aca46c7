# zarvo_module(NAME [HEADERS_ONLY] DIRS dir... [DEPS target...])
# One library of the .cpp files directly inside the given folders (paths from the
# repository root). Its headers are included as "dir/File.hpp" and are reachable only
# from the library itself and from what links it: each library's include folder in the
# build tree holds links to its own headers alone, so an include of a folder that the
# library does not declare among its dependencies fails to compile. A folder without
# .cpp files, or one marked HEADERS_ONLY, becomes a header-only (interface) library.
function(zarvo_module name)
  cmake_parse_arguments(ZM "HEADERS_ONLY" "" "DIRS;DEPS" ${ARGN})
  set(inc ${CMAKE_BINARY_DIR}/include/${name})
  set(srcs)
  foreach(d ${ZM_DIRS})
    if(NOT ZM_HEADERS_ONLY)
      file(GLOB found CONFIGURE_DEPENDS ${ZARVO_ROOT}/${d}/*.cpp)
      list(APPEND srcs ${found})
    endif()
    file(GLOB headers CONFIGURE_DEPENDS ${ZARVO_ROOT}/${d}/*.hpp)
    file(MAKE_DIRECTORY ${inc}/${d})
    foreach(h ${headers})
      get_filename_component(n ${h} NAME)
      if(NOT EXISTS ${inc}/${d}/${n})
        file(CREATE_LINK ${h} ${inc}/${d}/${n} SYMBOLIC)
      endif()
    endforeach()
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${inc})
    target_link_libraries(${name} PUBLIC ${ZM_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${inc})
    target_link_libraries(${name} INTERFACE ${ZM_DEPS})
  endif()
endfunction()

# zarvo_test(NAME [SERIAL] DIRS dir... DEPS target...): one GoogleTest binary of every .cpp
# below the given folders of tests/, its cases discovered by CTest when ctest runs. SERIAL
# cases run alone (those that start whole servers and wait on their timing). Every case
# has a time limit (ZARVO_UNIT_TEST_TIMEOUT, or ZARVO_SYSTEM_TEST_TIMEOUT for SERIAL ones),
# so that a hang fails under its own name instead of holding the whole run.
# Test helpers ("tests/.../*.hpp") come from zarvo_test_support. The processes that tests
# start write every log level (ZARVO_LOG_LEVEL=All), since tests wait for Debug lines.
function(zarvo_test name)
  cmake_parse_arguments(ZT "SERIAL" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d ${ZT_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ZT_DEPS} zarvo_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ZARVO_SOURCE_DIR="${ZARVO_ROOT}" ZARVO_BINARY="$<TARGET_FILE:zarvo>")
  set(serial)
  set(timeout ${ZARVO_UNIT_TEST_TIMEOUT})
  if(ZT_SERIAL)
    set(serial RUN_SERIAL TRUE)
    set(timeout ${ZARVO_SYSTEM_TEST_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30
    PROPERTIES ENVIRONMENT "ZARVO_CONTENT_DIR=${ZARVO_ROOT}/content" ENVIRONMENT_MODIFICATION "ZARVO_LOG_LEVEL=set:All"
    TIMEOUT ${timeout} ${serial})
endfunction()

# Gives every test added with add_test in the calling folder that has no time limit of
# its own the unit tests' limit. Call it at the end of each folder that adds tests.
function(zarvo_limit_test_time)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t ${tests})
    get_test_property(${t} TIMEOUT limit)
    if(NOT limit)
      set_tests_properties(${t} PROPERTIES TIMEOUT ${ZARVO_UNIT_TEST_TIMEOUT})
    endif()
  endforeach()
endfunction()
