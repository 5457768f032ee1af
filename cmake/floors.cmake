# The floors of src/, written once: the include check (check_layers.cmake),
# the floor libraries with their links (CMakeLists.txt) and the symbol check
# (check_links.cmake) are computed from this, and a test holds the table of
# docs/ARCHITECTURE.md to it.

# Every floor, each after the floors below it.
set(BREVILON_FLOORS platform tui core kernels dbase bep kohonen netfiles shell tools)

# The floors directly below each. A floor may include them and whatever they
# may include; its library links theirs.
set(BREVILON_BELOW_platform "")
set(BREVILON_BELOW_tui platform)
set(BREVILON_BELOW_core "")
set(BREVILON_BELOW_kernels "")
set(BREVILON_BELOW_dbase core tui)
set(BREVILON_BELOW_bep dbase kernels)
set(BREVILON_BELOW_kohonen dbase kernels)
set(BREVILON_BELOW_netfiles bep kohonen)
set(BREVILON_BELOW_shell netfiles)
set(BREVILON_BELOW_tools shell)

# The engine files, paths under src/ without their extension. With kernels/
# they make the engine library, which must build without the toolkit or the
# platform: they include the floors below and one another, nothing else, and
# the floor libraries of their folders leave them out.
set(BREVILON_ENGINE_FILES bep/bep_net bep/bep_engine kohonen/koh_net kohonen/koh_engine)
set(BREVILON_ENGINE_BELOW core kernels)
