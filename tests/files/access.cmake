# Access list file format and editor.
orv_test(tst_accesslist SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_accesslist.cpp)
