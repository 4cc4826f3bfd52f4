// Compiles the programs' precompiled header once; it defines nothing.
