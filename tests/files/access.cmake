# Access list file format and editor.
orv_test(tst_accesslist SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_accesslist.cpp)
orv_test(tst_accesseditor SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_accesseditor.cpp TIMEOUT 180)
