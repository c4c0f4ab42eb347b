# Shared build settings and helper functions for every folder of the project.

find_package(Threads REQUIRED)
find_package(Boost 1.81 REQUIRED COMPONENTS json url)
find_package(OpenSSL 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(SECP256K1 REQUIRED IMPORTED_TARGET libsecp256k1)

# The known-answer vectors the tests read (tests/vectors/README.md tells what each holds).
set(TOLVIK_VECTORS_DIR ${PROJECT_SOURCE_DIR}/tests/vectors)

# g++ 12 reports Asio's coroutine frame allocator (aligned_alloc with a sized
# class operator delete) as mismatched when it inlines a frame's destruction.
set(TOLVIK_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wpedantic -Wno-mismatched-new-delete)
if(TOLVIK_WERROR)
  list(APPEND TOLVIK_WARNINGS -Werror)
endif()

if(TOLVIK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TOLVIK_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Boost.Asio: coroutines, no deprecated names, one TU-independent configuration.
add_compile_definitions(BOOST_ASIO_NO_DEPRECATED BOOST_ASIO_HAS_CO_AWAIT)

# Links `name` to `deps`. Imported targets (with "::") link at once; the project's
# own libraries link at the end of configuration, when they exist, so folders
# can be built while their neighbours are still being written.
function(tolvik_link name scope)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "::" OR dep MATCHES "^-")
      target_link_libraries(${name} ${scope} ${dep})
    else()
      set_property(GLOBAL APPEND PROPERTY TOLVIK_DEFERRED_DEPS "${name}|${scope}|${dep}")
    endif()
  endforeach()
endfunction()

function(tolvik_resolve_deps)
  get_property(pairs GLOBAL PROPERTY TOLVIK_DEFERRED_DEPS)
  foreach(p IN LISTS pairs)
    string(REPLACE "|" ";" parts "${p}")
    list(GET parts 0 name)
    list(GET parts 1 scope)
    list(GET parts 2 dep)
    if(TARGET ${dep})
      target_link_libraries(${name} ${scope} ${dep})
    else()
      message(STATUS "${name}: library ${dep} not built yet")
    endif()
  endforeach()
endfunction()

# tolvik_library(NAME [SOURCES ...] DEPS ...): one static library of one folder.
# Without SOURCES every .cpp below the folder is compiled.
# Every header is included by its path from the repository root.
function(tolvik_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB_RECURSE A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TOLVIK_WARNINGS})
  tolvik_link(${name} PUBLIC ${A_DEPS})
endfunction()

# tolvik_test(NAME SOURCES ... DEPS ... [ENVIRONMENT VAR=value ...]): a GoogleTest binary
# registered with CTest; its tests run with the given environment.
# Tests may read the vectors through the TOLVIK_VECTORS_DIR macro.
function(tolvik_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${TOLVIK_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    TOLVIK_VECTORS_DIR="${TOLVIK_VECTORS_DIR}"
    TOLVIK_BINARY_DIR="${PROJECT_BINARY_DIR}"
    TOLVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE GTest::gmock GTest::gtest_main)
  tolvik_link(${name} PRIVATE ${A_DEPS})
  if(A_ENVIRONMENT)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "${A_ENVIRONMENT}")
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# tolvik_bench(NAME SOURCES ... DEPS ...): a Google Benchmark binary (not a test).
function(tolvik_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_compile_definitions(${name} PRIVATE TOLVIK_VECTORS_DIR="${TOLVIK_VECTORS_DIR}")
  target_link_libraries(${name} PRIVATE benchmark::benchmark)
  tolvik_link(${name} PRIVATE ${A_DEPS})
endfunction()

# tolvik_fuzz(NAME SOURCES ... DEPS ...): a libFuzzer target.
function(tolvik_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  tolvik_link(${name} PRIVATE ${A_DEPS})
endfunction()
