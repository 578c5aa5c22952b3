# The transport's test server (crypt32 trusts its certificate, ws2_32 finds a closed port).
# A program of its own: it starts with no WinINet connection kept open by another test.
target_sources(${TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/services/update/UpdateTestServer.cpp)
target_include_directories(${TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/services/update)
target_link_libraries(${TEST_TARGET} PRIVATE crypt32 ws2_32)
