#pragma once
// Helpers for the tests of the game rules: a live loopback connection that
// the game sends over, and consistent writes of pieces into the board.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameFixture.h"
#include "game/Texts.h"
#include "game/Unit2.h"
#include "window/Unit1.h"

inline constexpr const char* PlacementOrder = "VMMMMMMMM1222222333333334444455556667789";

// A connection over 127.0.0.1 whose near end the game can send on, and whose
// far end is a plain socket that records every byte. Its listener is not one
// of the window's components, so it gives the program no role.
class TLoopbackLink {
public:
  bool Open() {
    FListener = std::make_unique<TServerSocket>(nullptr);
    FListener->SetPort(FreePort());
    FListener->OnClientConnect = [this](TObject*, TCustomWinSocket* Socket) { FConnection = Socket; };
    FListener->SetActive(true);
    if (!FPeer.Connect(FListener->Port())) return false;
    return WaitUntil([this] { return FConnection != nullptr; });
  }
  TCustomWinSocket* Connection() const { return FConnection; }
  ScriptedPeer& Peer() { return FPeer; }

  // Waits for at least Count new bytes, lets stragglers arrive, and returns
  // everything that arrived since the last call.
  std::string Take(std::size_t Count = 0) {
    FPeer.WaitReceived(FTaken + Count);
    Settle(std::chrono::milliseconds(60));
    const std::string All = FPeer.Received();
    std::string Fresh = All.substr(FTaken);
    FTaken = All.size();
    return Fresh;
  }

private:
  std::unique_ptr<TServerSocket> FListener;
  ScriptedPeer FPeer;
  TCustomWinSocket* FConnection = nullptr;
  std::size_t FTaken = 0;
};

// Makes the program a server: its server socket listens on a free port.
inline void BecomeServer() {
  Form1->ServerSocket1->SetPort(FreePort());
  Form1->ServerSocket1->SetActive(true);
}

inline int At(int Row, int Col) { return Row * BoardCols + Col; }
inline TNLabel* CellAt(int Row, int Col) { return Cells[At(Row, Col)]; }
inline const std::string& CaptionAt(int Row, int Col) { return CellAt(Row, Col)->Caption(); }
inline void ClickAt(int Row, int Col) { CellAt(Row, Col)->FFOnClick(nullptr); }

inline void PutOwn(int Row, int Col, char Symbol) {
  Board[At(Row, Col)] = static_cast<unsigned char>(Symbol);
  CellAt(Row, Col)->SetCaption(std::string(1, Symbol));
}

inline void PutEnemy(int Row, int Col, char Symbol) {
  Board[At(Row, Col)] = static_cast<unsigned char>(Symbol) | 0x80;
  CellAt(Row, Col)->SetCaption(HiddenPiece);
}

inline void Empty(int Row, int Col) {
  Board[At(Row, Col)] = ' ';
  CellAt(Row, Col)->SetCaption("");
}

inline std::string BoardBytes() { return std::string(BoardText()); }

// The bytes of the selection message, written out independently of the product.
inline std::string SelectionBytes(int Row, int Col) {
  return std::string{'B', char(Row / 10), char(Row % 10), char(Col / 10), char(Col % 10)};
}

// Counter captions in legend order ("9" ... "1", "M", "V").
inline std::string CounterOf(char Symbol) {
  static constexpr const char* Legend = "987654321MV";
  TLabel* const Labels[] = {Form1->Label14, Form1->Label15, Form1->Label16, Form1->Label17,
                            Form1->Label18, Form1->Label19, Form1->Label20, Form1->Label21,
                            Form1->Label22, Form1->Label23, Form1->Label24};
  for (int i = 0; i < 11; ++i)
    if (Legend[i] == Symbol) return Labels[i]->Caption();
  ADD_FAILURE() << "no counter for " << Symbol;
  return {};
}

inline void SetCounter(char Symbol, const std::string& Caption) {
  static constexpr const char* Legend = "987654321MV";
  TLabel* const Labels[] = {Form1->Label14, Form1->Label15, Form1->Label16, Form1->Label17,
                            Form1->Label18, Form1->Label19, Form1->Label20, Form1->Label21,
                            Form1->Label22, Form1->Label23, Form1->Label24};
  for (int i = 0; i < 11; ++i)
    if (Legend[i] == Symbol) Labels[i]->SetCaption(Caption);
}

// A play position: setup finished, this player on turn, nothing selected,
// every message to the opponent observed at the far end of a real connection.
class PlayFixture : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    ASSERT_TRUE(Link.Open());
    PeerSocket = Link.Connection();
    PlacedCount = 40;
    SelRow = -1;
    MyTurn = true;
    MoveMade = false;
    PieceTotal = 80;
  }

  TLoopbackLink Link;
};
