#include "game/Geometry.h"
#include "game/Texts.h"
#include "game/Unit2.h"
#include "vcl/Dialogs.h"

void TNLabel::PlaceNextPiece() {
  ++PlacedCount;
  const char Symbol = SetupOrder[PlacedCount - 1];
  SetCaption(std::string(1, Symbol));
  Board[Index()] = static_cast<unsigned char>(Symbol);
}

void TNLabel::SetupClick() {
  switch (Role()) {
    case TRole::Server:
      if (Caption().empty() && IsHomeRow(TSide::Server, FRow)) PlaceNextPiece();
      if (PlacedCount == 40) {
        // Without a message from the client yet, the board leaves when its board arrives.
        if (PeerSocket) SendToOpponent(BoardText());
        ServerSetupDone = true;
        SelRow = -1;
      }
      break;
    case TRole::Client:
      if (Caption().empty() && IsHomeRow(TSide::Client, FRow)) PlaceNextPiece();
      if (PlacedCount == 40) {
        if (PeerSocket) SendToOpponent(BoardText());
        SelRow = -1;
      }
      break;
    case TRole::None: ShowMessage(NoRoleYet); break;
  }
}
