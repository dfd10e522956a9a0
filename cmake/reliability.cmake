# Reliability: the bad configuration corpus and fault injection against the real plugin, and the
# soak program (a short run of it is a test; `make soak` runs the full one).
add_executable(reliability_tests
  ${PROJECT_SOURCE_DIR}/tests/bad_config_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/fault_injection_test.cpp)
target_link_libraries(reliability_tests PRIVATE tw_test_support GTest::gtest_main tw_warnings)
tw_register_gtests(reliability_tests)

# What is written from the settings of src/core/settings.h is current: the corpus in tests/data is
# what scripts/make_bad_configs.py writes, file for file, and the README's table of settings what
# scripts/settings_table.py writes; and the page of config mistakes what check says today.
if(NOT WIN32)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME bad_config_corpus_current
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/make_bad_configs.py --check
      --settings-tool $<TARGET_FILE:tarnwick-settings>)
  add_test(NAME readme_settings_current
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/settings_table.py --check
      --settings-tool $<TARGET_FILE:tarnwick-settings>)
  # The README's table of exit statuses is what scripts/exit_status_table.py writes from
  # sim/server/exit_status.h.
  add_test(NAME readme_exit_statuses_current
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/exit_status_table.py --check
      --settings-tool $<TARGET_FILE:tarnwick-settings>)
  # docs/config_mistakes.md is what scripts/config_mistakes.py writes from the cases in
  # tests/data/config_mistakes.json with this build's tarnwick-sim.
  add_test(NAME config_mistakes_current
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/config_mistakes.py --check
      --sim $<TARGET_FILE:tarnwick-sim>)
endif()

add_executable(tarnwick-soak ${PROJECT_SOURCE_DIR}/tests/soak/soak_main.cpp)
target_compile_definitions(tarnwick-soak PRIVATE TW_PLUGIN_PATH="$<TARGET_FILE:Tarnwick_sim>"
  TW_VERSION="${PROJECT_VERSION}")
target_include_directories(tarnwick-soak SYSTEM PRIVATE ${TW_CLI11_INCLUDE})
target_link_libraries(tarnwick-soak PRIVATE tw_session tw_platform tw_warnings)
add_dependencies(tarnwick-soak Tarnwick_sim)
if(COMMAND tw_add_wine_test)
  tw_add_wine_test(tarnwick-soak NAME soak_smoke ARGS --creatures 20000 --hours 2)
else()
  add_test(NAME soak_smoke COMMAND tarnwick-soak --creatures 20000 --hours 2)
endif()
