target_sources(orv_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/diagscreen.h
  ${CMAKE_CURRENT_LIST_DIR}/diagscreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wsetupscreen.h
  ${CMAKE_CURRENT_LIST_DIR}/wsetupscreen.cpp
)
