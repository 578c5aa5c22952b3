# The effect tests that play a tone through the shared sound server or count the
# frames a paced keyboard gets per second: beside other programs on a busy
# machine they would hear the others' sound or count the machine, not the
# stream, so this program runs alone, not only on a display of its own. It
# shares the effect page tests' window fixture.
target_sources(${TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/pages/effects/EffectFixture.cpp)
target_include_directories(${TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/pages/effects)
set_tests_properties(${TEST_TARGET} PROPERTIES RUN_SERIAL TRUE)
set(TEST_KEEP_SERIAL ON)
