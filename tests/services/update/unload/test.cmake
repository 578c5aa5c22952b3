# The transport's local test server.
# A program of its own: it starts with no WinINet connection kept open by another test.
target_link_libraries(${TEST_TARGET} PRIVATE test_update_server)
