#pragma once
// What the toolkit's connection to the X server has sent, for tests that must see whether code
// asked the server anything.

namespace EditorTests
{
/// The number the toolkit's X connection gives its next request (0 without a connection): it
/// grows with every request sent. Message thread.
unsigned long NextXRequest();
} // namespace EditorTests
