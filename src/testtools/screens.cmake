target_sources(orv_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/termscreen.h ${CMAKE_CURRENT_LIST_DIR}/termscreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prottestscreen.h ${CMAKE_CURRENT_LIST_DIR}/prottestscreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hwtestscreen.h ${CMAKE_CURRENT_LIST_DIR}/hwtestscreen.cpp
)
