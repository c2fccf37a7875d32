# The replace windows' tests share the replace engine tests' fixture.
target_sources(test_replacer PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../replace/support/replace_fixture.cpp)
