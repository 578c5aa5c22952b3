# The list rows' edit window is answered with injected keys: no other test
# program may put windows up or take the activation meanwhile.
set_tests_properties(${TEST_TARGET} PROPERTIES RUN_SERIAL TRUE)
