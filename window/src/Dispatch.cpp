#include "game/Texts.h"
#include "game/Unit2.h"
#include "protocol/Messages.h"
#include "window/Unit1.h"

void TForm1::ServerSocket1ClientRead(TObject*, TCustomWinSocket* Socket) {
  if (IsIntruder(Socket)) {
    Socket->Close();
    return;
  }
  PeerSocket = Socket;
  // The router's forwarding was there for the opponent only; it is bound now.
  if (!FOpponentBound) ServerSocket1->EndPortMapping();
  FOpponentBound = true;
  ReadMessages(Socket, FServerFramer, TRole::Server);
}

void TForm1::ClientSocket1Read(TObject*, TCustomWinSocket* Socket) {
  ReadMessages(Socket, FClientFramer, TRole::Client);
}

void TForm1::ReadMessages(TCustomWinSocket* Socket, TMessageFramer& Framer, TRole Branch) {
  // A message box opened by one message lets the next reads in while it is
  // open; they feed the same framer, so each byte is read once and in order.
  // Such a box tells the end of the game, which drops every message after it.
  Framer.Feed(Socket->ReceiveText());
  while (const auto Message = Framer.Next()) Dispatch(*Message, Socket, Branch);
}

void TForm1::Dispatch(std::string_view Text, TCustomWinSocket* Socket, TRole Branch) {
  // Once the game has ended nothing more is taken in, also while its box stands.
  if (GameOver) return;
  switch (Classify(Text)) {
    case TMessageKind::LossNotice:
      TellEnd(YouLost);
      Application.Terminate();
      break;
    case TMessageKind::DrawNotice:
      TellEnd(OpponentStuck);
      Application.Terminate();
      break;
    case TMessageKind::Selection:
      if (const auto Cell = DecodeSelection(Text)) {
        OppSelRow = Cell->Row;
        OppSelCol = Cell->Col;
        ColourOpponentSelection(clBlue);
      }
      break;
    case TMessageKind::Deselection: ColourOpponentSelection(clOlive); break;
    case TMessageKind::Board: TakeInBoard(Text, Socket, Branch); break;
    case TMessageKind::Unknown: break;
  }
}

void TForm1::TakeInBoard(std::string_view Text, TCustomWinSocket* Socket, TRole Branch) {
  if (BoardReceived) {
    TNLabel::Prepsat(Text);
    Label25->SetCaption(YourTurn);
    MyTurn = true;
    ColourOpponentSelection(clOlive);
    return;
  }
  if (Branch == TRole::Server) {
    if (ServerSetupDone) Socket->SendText(BoardText());
    BoardReceived = true;
    TNLabel::Nastavit(Text);
    MyTurn = true;
    return;
  }
  BoardReceived = true;
  TNLabel::Nastavit(Text);
}

void TForm1::ColourOpponentSelection(TColor Colour) {
  TNLabel* Cell = Cells[OppSelRow * BoardCols + OppSelCol];
  // Lakes keep their colour whatever the opponent names.
  if (Cell->Color() != clMaroon) Cell->SetColor(Colour);
}
