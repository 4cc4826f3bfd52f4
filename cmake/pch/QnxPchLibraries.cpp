// Compiles the libraries' precompiled header once; it defines nothing.
