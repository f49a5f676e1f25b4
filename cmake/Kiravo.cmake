# kiravo_library(NAME DIR [DEPS ...]): one static library from every .cpp in DIR (not recursive).
# A folder that has no sources yet becomes an interface library, so later layers can
# already name it as a dependency.
function(kiravo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PKG" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_PKG} Threads::Threads)
  else()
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
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kiravo_testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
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

# kiravo_testdata_images(TARGET): tells the test program where the public conformance images
# are (KIRAVO_TESTDATA_IMAGES), the shared folder beside the checkout or the worktrees.
function(kiravo_testdata_images target)
  foreach(candidate ${PROJECT_SOURCE_DIR}/../shared/testdata/images ${PROJECT_SOURCE_DIR}/../../shared/testdata/images)
    if(IS_DIRECTORY ${candidate})
      get_filename_component(images ${candidate} ABSOLUTE)
      target_compile_definitions(${target} PRIVATE KIRAVO_TESTDATA_IMAGES="${images}")
      return()
    endif()
  endforeach()
endfunction()
