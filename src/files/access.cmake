# Access list: the file format (pure) and the editor windows.
target_sources(orv_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/accesslist.h ${CMAKE_CURRENT_LIST_DIR}/accesslist.cpp
)
