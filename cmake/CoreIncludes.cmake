# orv_check_includes(CORE <target>... UI <target>... FLOORS <floor>... ON_THE_CORE <folder>...
#                    UI_FOLDERS <folder>...):
# every include from one folder of src into another stands on the floors, and
# the core includes nothing of the user interface.
#   CORE    the targets on the core alone (the core and orvctl): they may not
#           include a header of a UI target. A widget include already fails to
#           build against Qt Core alone; this also refuses the program's own UI
#           headers (a screen, the kit, the main window), which would otherwise
#           compile.
#   UI      the targets of the user interface.
#   FLOORS  the folders of src from the ground up, one argument a floor, its
#           folders separated by blanks. A file may include its own folder, a
#           folder of a lower floor, and a folder named before its own on the
#           same floor, so that no two folders include each other.
#   ON_THE_CORE  folders above every floor whose files are all in CORE targets
#           (orvctl): they include the core of any folder, and no UI header.
#   UI_FOLDERS  the folders of src that hold only the user interface. Every
#           other folder keeps its UI files in its ui/ subfolder, so a path
#           tells a core file from a UI file: a core source may not stand in
#           one of these, a UI source must, and a core source includes no
#           header below one.
# The check runs before the core is built and again whenever one of the files
# of those targets changes.
function(orv_check_includes)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "CORE;UI;FLOORS;ON_THE_CORE;UI_FOLDERS")
  foreach(group CORE UI)
    set(${group}_files "")
    foreach(target IN LISTS arg_${group})
      get_target_property(sources ${target} SOURCES)
      get_target_property(dir ${target} SOURCE_DIR)
      foreach(f IN LISTS sources)
        cmake_path(ABSOLUTE_PATH f BASE_DIRECTORY ${dir} NORMALIZE)
        list(APPEND ${group}_files ${f})
      endforeach()
    endforeach()
  endforeach()
  set(lists ${CMAKE_CURRENT_BINARY_DIR}/include_check.cmake)
  file(WRITE ${lists}
       "set(CORE_SOURCES \"${CORE_files}\")\nset(UI_SOURCES \"${UI_files}\")\n"
       "set(FLOORS \"${arg_FLOORS}\")\nset(ON_THE_CORE \"${arg_ON_THE_CORE}\")\n"
       "set(UI_FOLDERS \"${arg_UI_FOLDERS}\")\n")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/includes.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLISTS=${lists} -DROOT=${CMAKE_CURRENT_SOURCE_DIR} -DTOP=${PROJECT_SOURCE_DIR}
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckCoreIncludes.cmake
    DEPENDS ${CORE_files} ${UI_files} ${lists} ${PROJECT_SOURCE_DIR}/cmake/CheckCoreIncludes.cmake
    COMMENT "Checking that no include climbs a floor and that the core includes no UI header"
    VERBATIM)
  add_custom_target(include_check DEPENDS ${stamp})
  foreach(target IN LISTS arg_CORE arg_UI)
    add_dependencies(${target} include_check)
  endforeach()
endfunction()
