# orv_check_core_includes(CORE UI): the core target may not include a header of
# the UI target. A widget include already fails to link against Qt Core alone;
# this also refuses the program's own UI headers (a screen, the kit, the main
# window), which would otherwise compile. The check runs before the core is
# built and again whenever one of its files changes.
function(orv_check_core_includes core ui)
  get_target_property(core_sources ${core} SOURCES)
  get_target_property(ui_sources ${ui} SOURCES)
  set(lists ${CMAKE_CURRENT_BINARY_DIR}/${core}_include_check.cmake)
  file(WRITE ${lists} "set(CORE_SOURCES \"${core_sources}\")\nset(UI_SOURCES \"${ui_sources}\")\n")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${core}_includes.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLISTS=${lists} -DROOT=${CMAKE_CURRENT_SOURCE_DIR} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckCoreIncludes.cmake
    DEPENDS ${core_sources} ${lists} ${PROJECT_SOURCE_DIR}/cmake/CheckCoreIncludes.cmake
    COMMENT "Checking that ${core} includes no header of ${ui}"
    VERBATIM)
  add_custom_target(${core}_include_check DEPENDS ${stamp})
  add_dependencies(${core} ${core}_include_check)
endfunction()
