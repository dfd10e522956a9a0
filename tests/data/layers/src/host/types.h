// Fixture for tests/check_layers_test.py: a tree whose every include points down.
