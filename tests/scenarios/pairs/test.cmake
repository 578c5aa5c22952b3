# Real input on the screen, the main window on top and a tray icon: no other
# test program may take the activation, the pointer or the tray meanwhile.
set_tests_properties(${TEST_TARGET} PROPERTIES RUN_SERIAL TRUE)
# About thirty minutes alone (38 pairs of keyboards, each about 25 s, then
# about 20 s with input during the second's load): eight programs side by side
# share its tests.
set(TEST_SHARDS 8)
