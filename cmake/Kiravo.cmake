# kiravo_library(NAME DIR [DEPS ...]): one static library from every .cpp in DIR (not recursive).
# A folder that has no sources yet becomes an interface library, so later layers can
# already name it as a dependency; it links no packages until it has code that uses them.
function(kiravo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PKG" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_PKG} Threads::Threads)
  else()
    if(ARG_PKG)
      message(FATAL_ERROR "${name} has no sources yet, so it links no packages")
    endif()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PKG} Threads::Threads)
  endif()
endfunction()

# kiravo_tests(NAME [DEPS ...]): one GoogleTest executable from every .cpp in the current
# test folder, each test registered with CTest on its own.
function(kiravo_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kiravo_testsupport GTest::gtest)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp;TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan.supp")
endfunction()

# kiravo_programs(SUFFIX PREFIX [LIBS ...] [OPTIONS ...]): one executable PREFIX_NAME from
# every NAME<SUFFIX>.cpp in the current folder. Its libraries are the variable
# NAME<SUFFIX>_LIBS when set, else the document layer and everything below it; LIBS are
# added to every program and OPTIONS are its link options.
function(kiravo_programs suffix prefix)
  cmake_parse_arguments(ARG "" "" "LIBS;OPTIONS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*${suffix}.cpp")
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    set(libs ${${name}_LIBS})
    if(NOT libs)
      set(libs kiravo_document)
    endif()
    string(REGEX REPLACE "${suffix}$" "" short ${name})
    add_executable(${prefix}_${short} ${source})
    target_link_libraries(${prefix}_${short} PRIVATE ${libs} ${ARG_LIBS})
    if(ARG_OPTIONS)
      target_link_options(${prefix}_${short} PRIVATE ${ARG_OPTIONS})
    endif()
  endforeach()
endfunction()

# kiravo_testdata(TARGET): tells the test program where the public conformance data are
# (KIRAVO_TESTDATA): the cache variable of that name, else the shared folder beside the
# repository (../shared/testdata), or one level further up for a worktree.
set(KIRAVO_TESTDATA "" CACHE PATH "Folder of the shared conformance data")
function(kiravo_testdata target)
  set(folder ${KIRAVO_TESTDATA})
  if(NOT folder)
    foreach(candidate ${PROJECT_SOURCE_DIR}/../shared/testdata ${PROJECT_SOURCE_DIR}/../../shared/testdata)
      if(NOT folder AND IS_DIRECTORY ${candidate})
        get_filename_component(folder ${candidate} ABSOLUTE)
      endif()
    endforeach()
  endif()
  if(TARGET ${target})
    target_compile_definitions(${target} PRIVATE KIRAVO_TESTDATA="${folder}")
  endif()
endfunction()
