# plugin targets (filled in by the core)
