target_sources(orv_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/pxutilscreen.h ${CMAKE_CURRENT_LIST_DIR}/pxutilscreen.cpp
)
