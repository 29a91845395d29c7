#include "vcl/Dialogs.h"

#include <algorithm>
#include <vector>

namespace {
// The kinds of the boxes that stand now, the innermost last.
std::vector<std::string> Standing;
}  // namespace

bool MessageStands(std::string_view Kind) { return std::ranges::find(Standing, Kind) != Standing.end(); }

void ShowMessageOfKind(std::string_view Kind, const std::string& Text) {
  if (MessageStands(Kind)) return;
  Standing.emplace_back(Kind);
  ShowMessage(Text);
  // A box opened inside this one has returned before it.
  Standing.pop_back();
}
