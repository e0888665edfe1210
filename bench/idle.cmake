if(UNIX)
  add_executable(bench_idle_cpu ${CMAKE_CURRENT_LIST_DIR}/idle_cpu.cpp)
  target_link_libraries(bench_idle_cpu PRIVATE orv_ui orv_sim)
endif()
