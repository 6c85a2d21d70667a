# Helpers that give every module the same shape:
#   src/<name>/src        headers and sources of the static library qvx_<name>
#   src/<name>/resources  *.qrc files compiled into it
#   src/<name>/tests      GoogleTest sources of <name>_tests
#
# limnex_module(NAME <name> [DEPENDS <module>...] [LIBS <target>...] [QT <component>...])
# limnex_tests(NAME <exe> [MODULE <module>] [DIR <tests-subfolder>] [DEPENDS <module>...] [LIBS <target>...]
#              [SOURCES <file>...] [SERIAL] [TIMEOUT <s>] [PROCESSORS <n>])
#              makes <exe>_tests; nothing when the folder has no sources
# limnex_bench(NAME <target> SOURCES <file>... [DEPENDS <module>...] [LIBS <target>...])

set(LIMNEX_WARNINGS -Wall -Wextra)

function(_limnex_common_options target)
    target_compile_options(${target} PRIVATE ${LIMNEX_WARNINGS})
    if(LIMNEX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    # Include paths start at src/: #include "archive/src/AbstractArchive.h"
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
endfunction()

# With Ninja, automoc reruns only when a file it scanned before changes, so a source file added later (a new
# glob result) keeps its Q_OBJECT class out of the moc output until the build tree is made anew ("undefined
# reference to vtable"). When a target's source list differs from the last configure's, its automoc stamp is
# removed, so the next build runs automoc again.
function(_limnex_automoc_follows_sources target)
    list(SORT ARGN)
    string(REPLACE ";" "\n" listing "${ARGN}")
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    set(previous "")
    if(EXISTS ${file})
        file(READ ${file} previous)
    endif()
    if(NOT previous STREQUAL listing)
        file(WRITE ${file} "${listing}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()

function(_limnex_modules_to_targets out)
    set(result)
    foreach(m ${ARGN})
        list(APPEND result qvx_${m})
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

function(limnex_module)
    cmake_parse_arguments(M "" "NAME" "DEPENDS;LIBS;PRIVATE_LIBS;QT" ${ARGN})
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/src/*.cpp ${dir}/src/*.h ${dir}/src/*.hpp ${dir}/src/*.c)
    file(GLOB qrcs CONFIGURE_DEPENDS ${dir}/resources/*.qrc)
    add_library(qvx_${M_NAME} STATIC ${sources} ${qrcs})
    _limnex_common_options(qvx_${M_NAME})
    _limnex_automoc_follows_sources(qvx_${M_NAME} ${sources})
    _limnex_modules_to_targets(deps ${M_DEPENDS})
    set(qt Qt5::Core)
    foreach(c ${M_QT})
        list(APPEND qt Qt5::${c})
    endforeach()
    target_link_libraries(qvx_${M_NAME} PUBLIC ${deps} ${qt} ${M_LIBS} PRIVATE ${M_PRIVATE_LIBS})
endfunction()

function(limnex_tests)
    if(NOT LIMNEX_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(T "SERIAL" "NAME;MODULE;DIR;TIMEOUT;PROCESSORS" "DEPENDS;LIBS;SOURCES" ${ARGN})
    if(NOT T_MODULE)
        set(T_MODULE ${T_NAME})
    endif()
    if(NOT T_DIR)
        set(T_DIR tests)
    endif()
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    if(T_SOURCES)
        set(sources ${T_SOURCES})
    else()
        # Not recursive: a module may keep several test executables, one per sub-folder of tests/.
        file(GLOB sources CONFIGURE_DEPENDS ${dir}/${T_DIR}/*.cpp ${dir}/${T_DIR}/*.h)
    endif()
    if(NOT sources)
        return()
    endif()
    file(GLOB qrcs CONFIGURE_DEPENDS ${dir}/${T_DIR}/*.qrc)
    add_executable(${T_NAME}_tests ${sources} ${qrcs})
    _limnex_automoc_follows_sources(${T_NAME}_tests ${sources})
    _limnex_common_options(${T_NAME}_tests)
    _limnex_modules_to_targets(deps ${T_DEPENDS})
    set(own)
    if(TARGET qvx_${T_MODULE})
        set(own qvx_${T_MODULE})
    endif()
    target_link_libraries(${T_NAME}_tests PRIVATE ${own} ${deps} qvx_testsupport ${T_LIBS})
    # Fixtures are found through these, whatever the working directory of the test.
    target_compile_definitions(${T_NAME}_tests PRIVATE
        LIMNEX_TEST_DATA_DIR="${dir}/tests/data"
        LIMNEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        LIMNEX_BINARY_DIR="${PROJECT_BINARY_DIR}")
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    # Under the sanitizers, list the tests when ctest runs (inside xvfb-run): listing them at build time without
    # a display loads Qt's offscreen platform, whose leaks at exit fail the listing.
    set(discovery)
    if(LIMNEX_ASAN OR LIMNEX_TSAN)
        set(discovery DISCOVERY_MODE PRE_TEST)
    endif()
    # SERIAL: tests that drive the X display (the pointer, the focus, other programs' windows). Each of their
    # cases runs on a display of its own (scripts/own-display.sh), so they run side by side with the others.
    set(serial)
    if(T_SERIAL)
        # The launcher prefixes the discovered cases and every add_test of the program (newer CMake uses the
        # emulator only when cross-compiling).
        if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.29)
            set_target_properties(${T_NAME}_tests PROPERTIES TEST_LAUNCHER ${PROJECT_SOURCE_DIR}/scripts/own-display.sh)
        else()
            set_target_properties(${T_NAME}_tests PROPERTIES
                CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/own-display.sh)
        endif()
        # scripts/run-suite.sh gives the program's shuffled pass a display of its own too.
        file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_tests.serial "")
    else()
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_tests.serial)
    endif()
    # PROCESSORS: the cores one case keeps busy (a case that runs the whole application), so that ctest -j
    # runs fewer of them at once.
    if(T_PROCESSORS)
        list(APPEND serial PROCESSORS ${T_PROCESSORS})
    endif()
    gtest_discover_tests(${T_NAME}_tests
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 60 ${discovery}
        PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS ${T_MODULE} ${serial})
endfunction()

function(limnex_bench)
    if(NOT LIMNEX_BUILD_BENCH)
        return()
    endif()
    cmake_parse_arguments(B "" "NAME" "SOURCES;DEPENDS;LIBS" ${ARGN})
    add_executable(${B_NAME} ${B_SOURCES})
    _limnex_common_options(${B_NAME})
    _limnex_modules_to_targets(deps ${B_DEPENDS})
    target_link_libraries(${B_NAME} PRIVATE ${deps} benchmark::benchmark ${B_LIBS})
    set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()
