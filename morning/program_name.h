#pragma once

// The names settings, the window system and --version go by. Called once the
// application object exists, by the program and by the window library alike.
void 设定程序名();
