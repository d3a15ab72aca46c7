# zarvo_library(NAME DIRS dir... [EXCLUDE dir...] DEPS target...)
# A static library made of every .cpp below the given folders (relative to the
# calling folder). New files are picked up on the next build without editing CMake.
function(zarvo_library name)
  cmake_parse_arguments(ZL "" "" "DIRS;EXCLUDE;DEPS" ${ARGN})
  set(srcs)
  foreach(d ${ZL_DIRS})
    # Normalised, so that "." globs as "engine/ws/..." rather than "engine/./ws/..."
    # and the EXCLUDE patterns below match.
    get_filename_component(root ${CMAKE_CURRENT_SOURCE_DIR}/${d} ABSOLUTE)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${root}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  foreach(x ${ZL_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${x}/")
  endforeach()
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${ZARVO_ROOT})
  target_link_libraries(${name} PUBLIC ${ZL_DEPS})
endfunction()

# zarvo_test(NAME DIRS dir... DEPS target...): one GoogleTest binary of every .cpp
# below the given folders, its cases discovered by CTest when ctest runs.
function(zarvo_test name)
  cmake_parse_arguments(ZT "" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d ${ZT_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ZT_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ZARVO_SOURCE_DIR="${ZARVO_ROOT}" ZARVO_BINARY="$<TARGET_FILE:zarvo>")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30
    PROPERTIES ENVIRONMENT "ZARVO_CONTENT_DIR=${ZARVO_ROOT}/content")
endfunction()
