# Real input on the screen, the main window on top and a tray icon: no other
# test program may take the activation, the pointer or the tray meanwhile.
set_tests_properties(${TEST_TARGET} PROPERTIES RUN_SERIAL TRUE)
# About seventeen minutes alone (38 pairs of keyboards, each about 25 s): five
# programs side by side share its tests.
set(TEST_SHARDS 5)
