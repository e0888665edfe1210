orv_test(tst_commands SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_commands.cpp)
orv_test(tst_diagscreen SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_diagscreen.cpp)
orv_test(tst_wsetupscreen SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_wsetupscreen.cpp)
