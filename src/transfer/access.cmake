# Access list transfers: download, upload and clear (engines, no widgets), and
# the QN/QNR Utilities screen.
target_sources(orv_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/progress.h
  ${CMAKE_CURRENT_LIST_DIR}/transfertexts.h
  ${CMAKE_CURRENT_LIST_DIR}/accessdownload.h ${CMAKE_CURRENT_LIST_DIR}/accessdownload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/accessupload.h ${CMAKE_CURRENT_LIST_DIR}/accessupload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/readerclear.h ${CMAKE_CURRENT_LIST_DIR}/readerclear.cpp
)
target_sources(orv_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/qnrutilscreen.h ${CMAKE_CURRENT_LIST_DIR}/qnrutilscreen.cpp
)
