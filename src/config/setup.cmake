# Reader date and time, and the QN/QNR, PX, GX and Barcode/Mag Setup screens.
target_sources(orv_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/datetime.h
  ${CMAKE_CURRENT_LIST_DIR}/datetime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setupsend.h
  ${CMAKE_CURRENT_LIST_DIR}/setupsend.cpp
)
target_sources(orv_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/setupwidgets.h
  ${CMAKE_CURRENT_LIST_DIR}/datetimepanel.h
  ${CMAKE_CURRENT_LIST_DIR}/datetimepanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qnparamscreen.h
  ${CMAKE_CURRENT_LIST_DIR}/qnparamscreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pxsetupscreen.h
  ${CMAKE_CURRENT_LIST_DIR}/pxsetupscreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gxsetupscreen.h
  ${CMAKE_CURRENT_LIST_DIR}/gxsetupscreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/symbologyscreen.h
  ${CMAKE_CURRENT_LIST_DIR}/symbologyscreen.cpp
)
