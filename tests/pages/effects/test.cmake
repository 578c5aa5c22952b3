# The main window is a real window on the screen with a tray icon, and the
# page screenshots compare what the screen shows: a display of its own. The
# tests that hear a tone or count frames per second are in live/, which runs
# alone.
set_tests_properties(${TEST_TARGET} PROPERTIES RUN_SERIAL TRUE)
