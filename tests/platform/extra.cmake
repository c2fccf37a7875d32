# lyrsettings: the settings file's lookup order and the text it prints.
add_test(NAME platform.lyrsettings
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lyrsettings_test.sh $<TARGET_FILE:lyrsettings>)
# The ordered delivery of the pools' results, labelled so that a ThreadSanitizer tree runs it:
# ctest -L threads.
add_test(NAME platform_ordered_delivery COMMAND test_platform --gtest_filter=OrderedDelivery.*
         WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
set_tests_properties(platform_ordered_delivery PROPERTIES LABELS threads TIMEOUT 300)
