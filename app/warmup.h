#pragma once

// Loads, on a worker thread, what the start will need anyway and is slow to
// load: the TLS library for the first request and the font database for the
// first text. The window is built meanwhile; whoever needs either first
// takes it as far as the worker got.
void 后台预热();
