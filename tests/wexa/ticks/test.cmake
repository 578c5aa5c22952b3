# The tests read the window's update region and count its paints: another
# program's window that covers it and goes makes the window server invalidate
# it, so it needs a display (and window server) of its own.
set_tests_properties(${TEST_TARGET} PROPERTIES RUN_SERIAL TRUE)
