# The include layers of src/ and sim/ point one way (scripts/check_layers.py), and the check itself
# fails on a fixture tree given one wrong edge (tests/check_layers_test.py); the same for the
# creature catalog's check. Run by the Linux
# build only: the sources are the same for the Windows one.
if(NOT WIN32)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME include_layers
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/check_layers.py)
  add_test(NAME include_layers_selftest
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/check_layers_test.py)
  # The catalog of the game's creatures: its check on a table of faulty catalogs and on data/.
  add_test(NAME catalog_check
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/check_catalog_test.py)
endif()
