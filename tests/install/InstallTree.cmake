# Installs the build tree BUILD_DIR into OUT/staged with `cmake --install`, then moves it to
# OUT/moved: the tests run the moved tree, which works only if nothing in it points back to
# where it was installed or built.
file(REMOVE_RECURSE ${OUT})
execute_process(
    COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${OUT}/staged
    OUTPUT_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${OUT}/staged ${OUT}/moved)
