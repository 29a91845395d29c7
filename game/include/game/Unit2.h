#pragma once
// The game module: the board cell, the game state and the rules.
#include <array>
#include <string>
#include <string_view>

#include "game/Geometry.h"
#include "game/PieceKinds.h"
#include "protocol/Messages.h"
#include "vcl/ScktComp.h"
#include "vcl/StdCtrls.h"

class TNLabel : public TLabel {
public:
  TNLabel(int ARow, int ACol, TComponent* AOwner);

  const int FRow;
  const int FCol;

  void FFOnClick(TObject* Sender);
  // Takes in a board that ends the opponent's turn.
  static void Prepsat(std::string_view Text);
  // Takes in the opponent's setup board.
  static void Nastavit(std::string_view Text);
  // May the selected scout make a long move to this cell?
  bool KontrolaPruzk() const;
  // Does a hidden enemy piece share a side with the selected piece?
  static bool soused();

private:
  void SetupClick();
  void PlaceNextPiece();
  void PlayClick();
  void Select();
  void Move();
  void Attack();
  void Reveal(unsigned char Defender);
  int Index() const { return CellIndex(FRow, FCol); }
};

using TBoard = std::array<unsigned char, BoardSize>;

extern TBoard Board;
extern const std::string SetupOrder;
extern int PlacedCount;
extern bool MyTurn;
extern bool MoveMade;
extern int SelRow;
extern int SelCol;
extern int PieceTotal;
extern bool ServerSetupDone;
// The end of the game has been told: nothing more from the opponent is taken in.
extern bool GameOver;
extern std::array<TNLabel*, BoardSize> Cells;
extern TCustomWinSocket* PeerSocket;

// Controls of the main window that the rules use.
extern TServerSocket* ServerSocket;
extern TClientSocket* ClientSocket;
extern std::array<TLabel*, PieceKinds.size()> Counters;  // legend order
extern TLabel* StatusLine;

enum class TRole { None, Server, Client };
TRole Role();

std::string_view BoardText();
// Hands a message to the opponent; without a live connection it is dropped.
void SendToOpponent(std::string_view Message);
// Tells the end of the game in its box. The game is over before the box
// opens, since the box lets reads in while it stands.
void TellEnd(const char* Text);
