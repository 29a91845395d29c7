#include "game/Unit2.h"
#include "vcl/Dialogs.h"

TBoard Board = [] {
  TBoard Blank;
  Blank.fill(' ');
  return Blank;
}();
const std::string SetupOrder = "VMMMMMMMM1222222333333334444455556667789";
int PlacedCount = 0;
bool MyTurn = false;
bool MoveMade = false;
int SelRow = 0;
int SelCol = 0;
int PieceTotal = 0;
bool ServerSetupDone = false;
bool GameOver = false;
std::array<TNLabel*, BoardSize> Cells{};
TCustomWinSocket* PeerSocket = nullptr;

TServerSocket* ServerSocket = nullptr;
TClientSocket* ClientSocket = nullptr;
std::array<TLabel*, PieceKinds.size()> Counters{};
TLabel* StatusLine = nullptr;

TRole Role() {
  if (ServerSocket && ServerSocket->Active()) return TRole::Server;
  if (ClientSocket && ClientSocket->Active()) return TRole::Client;
  return TRole::None;
}

std::string_view BoardText() { return {reinterpret_cast<const char*>(Board.data()), Board.size()}; }

void SendToOpponent(std::string_view Message) {
  // A closed connection takes nothing; the local game goes on regardless.
  if (PeerSocket) PeerSocket->SendText(Message);
}

void TellEnd(const char* Text) {
  GameOver = true;
  ShowMessage(Text);
}
