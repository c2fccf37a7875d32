# Tests of the Qt adapter on the offscreen platform (label gui): built only with the adapter.
if(LYR_BUILD_GUI)
  file(GLOB qt_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_qtest.cpp)
  add_executable(test_qt ${qt_tests} ${CMAKE_CURRENT_LIST_DIR}/qt_main.cpp)
  target_include_directories(test_qt PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
  target_compile_definitions(test_qt PRIVATE LYR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  lyr_link(test_qt lyrqt lyrframe lyreditor lyrresources lyrapp lyrui)
  target_link_libraries(test_qt PRIVATE GTest::gtest GTest::gmock)
  gtest_discover_tests(test_qt WORKING_DIRECTORY ${PROJECT_BINARY_DIR} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS gui ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 60
    ENVIRONMENT_MODIFICATION "XDG_STATE_HOME=set:${PROJECT_BINARY_DIR}/test-state")
endif()
