# The local update server of the transport tests serves the program's update
# cases too.
target_link_libraries(${TEST_TARGET} PRIVATE test_update_server)
# The main window is a real window on the screen with a tray icon.
set_tests_properties(${TEST_TARGET} PROPERTIES RUN_SERIAL TRUE)
