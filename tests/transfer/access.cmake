# Access list download, upload and clear, and the QN/QNR Utilities screen.
orv_test(tst_accessdownload SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_accessdownload.cpp ${CMAKE_CURRENT_LIST_DIR}/accessfixture.h TIMEOUT 300)
orv_test(tst_accessupload SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_accessupload.cpp ${CMAKE_CURRENT_LIST_DIR}/accessfixture.h)
orv_test(tst_qnrutil SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_qnrutil.cpp ${CMAKE_CURRENT_LIST_DIR}/accessfixture.h)
if(UNIX)
  orv_test(tst_e2e_access SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_e2e_access.cpp TIMEOUT 120)
endif()
