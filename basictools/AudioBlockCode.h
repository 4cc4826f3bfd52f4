#pragma once
// The code every audio block runs, gathered in one section of the module: between two blocks the
// machine's other work takes the processor's caches, and a block that then met its functions one
// after the other would wait for each of their lines in turn. The block asks for the whole
// section at its start instead (PrefetchAudioBlockCode), and the lines arrive together.
// Mark only the functions a block runs in most calls (the error paths and the set-up stay in the
// usual code): every line of the section is asked for in every block.

#define QNX_AUDIO_BLOCK_CODE __attribute__((section("qnx_audio_block_code")))
