# Access list: the file format (pure) and the editor windows.
target_sources(orv_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/accesslist.h ${CMAKE_CURRENT_LIST_DIR}/accesslist.cpp
)
target_sources(orv_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/accesseditor.h ${CMAKE_CURRENT_LIST_DIR}/accesseditor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modaccess.h ${CMAKE_CURRENT_LIST_DIR}/modaccess.cpp
)
