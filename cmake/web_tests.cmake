# The check in a browser page (dist/tarnwick-check.html, `make check-page`, which `make test` runs
# before ctest) in headless Chromium, against this build's tarnwick-sim: the bad-config corpus and
# the config mistakes dropped and pasted on it give what `tarnwick-sim check` prints. Registered
# even when the page is missing, so that the test fails instead of skipping; not in the
# sanitizers' build, whose tarnwick-sim the ordinary build's tests already compare with it.
if(WIN32 OR TW_SANITIZE)
  return()
endif()
set(TW_CHECK_PAGE ${PROJECT_SOURCE_DIR}/dist/tarnwick-check.html CACHE FILEPATH
  "The check in a browser page that check_page_e2e tests")
add_test(NAME check_page_e2e
  COMMAND ${TW_NODE} ${PROJECT_SOURCE_DIR}/tests/e2e/check_page_test.js
          $<TARGET_FILE:tarnwick-sim> ${TW_CHECK_PAGE} ${PROJECT_BINARY_DIR}/check_page)
set_tests_properties(check_page_e2e PROPERTIES TIMEOUT 300)
