# The main window is a real window on the screen with a tray icon; no other
# test program may take the activation or the tray meanwhile.
set_tests_properties(${TEST_TARGET} PROPERTIES RUN_SERIAL TRUE)
# The real program's update check goes to the local update server of the
# transport tests.
target_link_libraries(${TEST_TARGET} PRIVATE test_update_server)
