# Flags for the project's own code. The model's results are fixed to the last float
# operation, so contraction into fused multiply-adds is off and fast-math is never used.
set(NYKTER_WARNINGS -Wall -Wextra -Werror)
set(NYKTER_FLOAT_FLAGS -ffp-contract=off -fno-fast-math)

if(NYKTER_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build: every library carries libFuzzer's coverage and both sanitizers, so that
# the fuzzers (fuzz/) find their way through all of the code they reach.
if(NYKTER_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "NYKTER_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

function(nykter_flags target)
  target_compile_options(${target} PRIVATE ${NYKTER_WARNINGS} ${NYKTER_FLOAT_FLAGS})
endfunction()

# nykter_library(NAME <target> [DEPS <targets…>])
# One static library from the .cpp files of the calling folder; headers are included
# from the source root ("platform/foundation/Date.h").
function(nykter_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A folder whose code is still to come: its users can already name it.
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
  nykter_flags(${ARG_NAME})
endfunction()

# nykter_test(NAME <target> [DEPS <targets…>])
# One GoogleTest program from the .cpp files of the calling folder, run with a temporary
# home folder, the source tree's resources and a virtual clock (tests/support).
function(nykter_test)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE nykter_test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  nykter_flags(${ARG_NAME})
  # One variable only: discovery writes the properties out word by word, so a list here
  # would lose its separators. The SDL drivers are chosen by the test support itself.
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 120 PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null")
endfunction()

# nykter_bench(NAME <target> [DEPS <targets…>])
function(nykter_bench)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${ARG_NAME} PRIVATE NYKTER_SOURCE_RESOURCES="${CMAKE_SOURCE_DIR}/resources")
  nykter_flags(${ARG_NAME})
endfunction()

include(GoogleTest)
