# libFuzzer target for the RCON stream decoder. libFuzzer ships with clang only.
# The codec is compiled into the target itself so that it carries the coverage instrumentation.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(rcon_packet_fuzz
    ${PROJECT_SOURCE_DIR}/fuzz/rcon_packet_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/sim/rcon/rcon_packet.cpp)
  target_include_directories(rcon_packet_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(rcon_packet_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -g)
  target_link_options(rcon_packet_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(rcon_packet_fuzz PRIVATE tw_warnings)
endif()
