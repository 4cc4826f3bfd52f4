// Compiles the small programs' precompiled header once; it defines nothing.
