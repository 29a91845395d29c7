#pragma once
// For a program that plays through its own window with nobody at the screen
// (the bot): called before Application.Initialize, it makes the windows work
// as usual without ever showing them, and without needing a display.
void RunWithoutDisplay();
