# Run at every build: writes the build's version constants into OUT, touching it only when they changed,
# so the revision follows the sources without rebuilding anything when it does not move.
execute_process(COMMAND git rev-parse HEAD WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
if(failed OR NOT revision MATCHES "^[0-9a-f]+$")
    set(revision "Unknown")
endif()
file(WRITE ${OUT}.tmp
     "// Written by the build; do not edit.\n"
     "#define LIMNEX_SOFTWARE_VERSION \"${VERSION}\"\n"
     "#define LIMNEX_SOFTWARE_VERSION_NAME \"${VERSION_NAME}\"\n"
     "#define LIMNEX_SOURCES_VERSION \"${revision}\"\n"
     "#define LIMNEX_BUILD_NUMBER ${BUILD_NUMBER}\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
