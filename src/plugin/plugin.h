// The plugin's spine: what attach and detach do.
#ifndef TARNWICK_SRC_PLUGIN_PLUGIN_H_
#define TARNWICK_SRC_PLUGIN_PLUGIN_H_

// Creates the logger, reads the configuration, registers "tw.reload" on the console and on
// RCON, and installs the BeginPlay and DoMate detours, in that order. Throws at the first step
// that fails; the steps after it are not done and nothing is undone.
void Load();

// Asks the host to remove the console command, the RCON command, the BeginPlay detour and the
// DoMate detour, in that order, every time, whatever Load achieved. A removal that fails is
// logged and the next one is still asked for.
void Unload();

#endif  // TARNWICK_SRC_PLUGIN_PLUGIN_H_
