# The local test server.
target_link_libraries(${TEST_TARGET} PRIVATE test_update_server)
include(${CMAKE_SOURCE_DIR}/tests/services/update/InstallerStub.cmake)
