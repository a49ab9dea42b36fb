# Shared build settings for every target of the project.

# Warnings on for our own code; errors in CI (ORV_WERROR).
function(orv_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(ORV_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(ORV_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# orv_add_gtest(NAME SOURCES src... LIBS lib... [QT] [FIXTURES fixture])
# Builds a GoogleTest program and registers each of its tests with CTest. Discovery runs
# just before the tests (PRE_TEST) so that it sees the same environment. With QT the program
# uses the project's test main, which creates a QApplication on the offscreen platform with a
# private HOME and XDG folders; without it, plain gtest_main. Tests find the built programs and
# data through ORV_BIN_DIR. (One variable only: a list would be split into separate properties.)
# FIXTURES names a CTest fixture that every test of the program needs.
function(orv_add_gtest name)
    cmake_parse_arguments(ARG "QT" "FIXTURES" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    orv_target_defaults(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    if(ARG_QT)
        target_link_libraries(${name} PRIVATE orv_test_main)
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    set(fixtures)
    if(ARG_FIXTURES)
        set(fixtures FIXTURES_REQUIRED ${ARG_FIXTURES})
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "ORV_BIN_DIR=${ORV_BIN_DIR}"
                   TIMEOUT 300
                   ${fixtures})
endfunction()

# orv_add_bench(NAME SOURCES src... LIBS lib... [OWN_MAIN])
# OWN_MAIN: the program has its own main (for example to create a QApplication first).
function(orv_add_bench name)
    cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    orv_target_defaults(${name})
    if(ARG_OWN_MAIN)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    else()
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
    endif()
endfunction()
