# The engines' own tests (kernels, BEP and Kohonen steps against their worked
# cases) in an executable of their own, linked with the engine library alone:
# without the toolkit or the platform they must still build and pass.
set(ENGINE_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/bep/bep_engine_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/kohonen/koh_engine_test.cpp)
file(GLOB KERNEL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/kernels/*.cpp)
list(APPEND ENGINE_TEST_SOURCES ${KERNEL_TEST_SOURCES})

add_executable(brevilon_engine_tests ${ENGINE_TEST_SOURCES})
target_include_directories(brevilon_engine_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(brevilon_engine_tests PRIVATE brevilon_engines GTest::gtest GTest::gtest_main)
target_compile_definitions(brevilon_engine_tests PRIVATE
  BREVILON_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  BREVILON_BINARY_DIR="${CMAKE_BINARY_DIR}")
brevilon_warnings(brevilon_engine_tests)
