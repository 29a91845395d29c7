#pragma once
#include <string>
#include <string_view>

// Modal box with the text and one OK button; returns once the user closed it.
// Socket events keep being handled while it is open.
void ShowMessage(const std::string& Text);

// Boxes that news from the network opens, which a peer could otherwise stack
// without end, each one more modal loop: while a box of a kind stands, no
// other of that kind is opened. The kind is the fixed text the box begins with.
bool MessageStands(std::string_view Kind);
void ShowMessageOfKind(std::string_view Kind, const std::string& Text);
