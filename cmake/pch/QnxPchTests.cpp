// Compiles the test programs' precompiled header once; it defines nothing.
