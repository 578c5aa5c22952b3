# The program the local update server signs as the installer of its packages
# (osslsigncode, with a test certificate authority it makes when it starts), with
# the version resource of the version the server offers: the test program tells
# the server where it lies.
if(NOT TARGET update_installer_stub)
  add_executable(update_installer_stub ${CMAKE_SOURCE_DIR}/tests/services/update/stub/InstallerStub.cpp
                 ${CMAKE_SOURCE_DIR}/tests/services/update/stub/InstallerStub.rc)
endif()
add_dependencies(${TEST_TARGET} update_installer_stub)
target_compile_definitions(${TEST_TARGET} PRIVATE
  UPDATE_INSTALLER_STUB="$<TARGET_FILE:update_installer_stub>")
