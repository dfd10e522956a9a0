# Source RCON: packet codec and the non-blocking server that tarnwick-sim drives from its loop.
# Stands alone: it needs neither the plugin nor the simulated host.
add_library(tw_rcon STATIC
  ${CMAKE_CURRENT_LIST_DIR}/log_digest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/login_throttle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rcon_packet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rcon_server.cpp)
target_include_directories(tw_rcon PUBLIC ${PROJECT_SOURCE_DIR})
# Its sockets are sim/platform's.
target_link_libraries(tw_rcon PUBLIC tw_platform PRIVATE tw_warnings)
