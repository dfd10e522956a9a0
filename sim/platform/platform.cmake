# The simulation's operating-system calls, one small file per concern: the only code under sim/
# with #ifdef _WIN32. Static and position-independent: it goes into the shared host library (the
# loader) as well as into tarnwick-sim and the RCON server.
add_library(tw_platform STATIC
  ${CMAKE_CURRENT_LIST_DIR}/calendar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/signals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sockets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tcp.cpp)
target_include_directories(tw_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tw_platform PUBLIC ${CMAKE_DL_LIBS} Threads::Threads PRIVATE tw_warnings)
if(WIN32)
  target_link_libraries(tw_platform PUBLIC ws2_32)
endif()
