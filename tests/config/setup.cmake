orv_test(tst_datetime SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_datetime.cpp ${CMAKE_CURRENT_LIST_DIR}/setuptest.h)
orv_test(tst_qnparam SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_qnparam.cpp ${CMAKE_CURRENT_LIST_DIR}/setuptest.h)
orv_test(tst_pxsetup SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pxsetup.cpp ${CMAKE_CURRENT_LIST_DIR}/setuptest.h)
orv_test(tst_gxsetup SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_gxsetup.cpp ${CMAKE_CURRENT_LIST_DIR}/setuptest.h)
