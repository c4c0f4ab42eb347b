# Shared build settings and helper functions for every folder of the project.

find_package(Threads REQUIRED)
find_package(Boost 1.81 REQUIRED COMPONENTS json url)
find_package(OpenSSL 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(SECP256K1 REQUIRED IMPORTED_TARGET libsecp256k1)

# Where the known-answer vectors live: shared/ beside the checkout.
get_filename_component(TOLVIK_VECTORS_DIR ${PROJECT_SOURCE_DIR}/../shared/vectors ABSOLUTE)

set(TOLVIK_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wpedantic)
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
add_compile_definitions(BOOST_ASIO_NO_DEPRECATED BOOST_ASIO_HAS_CO_AWAIT BOOST_BEAST_USE_STD_STRING_VIEW)

# tolvik_library(NAME SOURCES ... DEPS ...): one static library of one folder.
# Every header is included by its path from the repository root.
function(tolvik_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TOLVIK_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# tolvik_test(NAME SOURCES ... DEPS ...): a GoogleTest binary registered with CTest.
# Tests may read the vectors through the TOLVIK_VECTORS_DIR macro.
function(tolvik_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${TOLVIK_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    TOLVIK_VECTORS_DIR="${TOLVIK_VECTORS_DIR}"
    TOLVIK_BINARY_DIR="${PROJECT_BINARY_DIR}"
    TOLVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# tolvik_bench(NAME SOURCES ... DEPS ...): a Google Benchmark binary (not a test).
function(tolvik_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_compile_definitions(${name} PRIVATE TOLVIK_VECTORS_DIR="${TOLVIK_VECTORS_DIR}")
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()

# tolvik_fuzz(NAME SOURCES ... DEPS ...): a libFuzzer target.
function(tolvik_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
