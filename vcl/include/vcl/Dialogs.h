#pragma once
#include <string>

// Modal box with the text and one OK button; returns once the user closed it.
// Socket events keep being handled while it is open.
void ShowMessage(const std::string& Text);
