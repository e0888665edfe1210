target_sources(orv_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/commands.h
  ${CMAKE_CURRENT_LIST_DIR}/commands.cpp
)
