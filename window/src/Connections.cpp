#include <algorithm>

#include "game/Texts.h"
#include "game/Unit2.h"
#include "vcl/Dialogs.h"
#include "window/Unit1.h"

// The first connection that sends a message is the opponent for the whole
// run; any other one is turned away, so nobody can take over a game.
bool TForm1::IsIntruder(TCustomWinSocket* Socket) const { return FOpponentBound && Socket != PeerSocket; }

void TForm1::ForgetConnection(TCustomWinSocket* Socket) {
  if (Socket == PeerSocket) PeerSocket = nullptr;
}

void TForm1::EnableRoleButtons() {
  Button2->SetEnabled(true);
  Button1->SetEnabled(true);
}

void TForm1::ServerSocket1ClientConnect(TObject*, TCustomWinSocket* Socket) {
  // Whoever connects while the last one's box stands gets no box, and so no
  // name lookup either, which could hold the window.
  if (MessageStands(ClientJoined)) return;
  ShowMessageOfKind(ClientJoined, ClientJoined + Socket->RemoteHost() + "(" + Socket->RemoteAddress() + ")");
}

void TForm1::ServerSocket1ClientDisconnect(TObject*, TCustomWinSocket* Socket) {
  if (IsIntruder(Socket)) return;
  ForgetConnection(Socket);
  ShowMessageOfKind(ClientLeft, ClientLeft);
  EnableRoleButtons();
}

void TForm1::ServerSocket1ClientError(TObject*, TCustomWinSocket* Socket, TErrorEvent, int& ErrorCode) {
  if (IsIntruder(Socket)) {
    ErrorCode = 0;
    return;
  }
  ForgetConnection(Socket);
  ShowMessageOfKind(ClientLinkError, ClientLinkError);
  EnableRoleButtons();
}

void TForm1::ClientSocket1Error(TObject*, TCustomWinSocket*, TErrorEvent, int&) {
  FConnectFailed = true;
  ShowMessageOfKind(ServerLinkError, ServerLinkError);
  EnableRoleButtons();
}

// The IP field serves no purpose while hosting: it shows the address that the
// other player types in, once the home router forwards the port. Its width
// leaves the longest address cut short, which would read as another one.
void TForm1::ServerSocket1PublicAddress(TObject*, const std::string& Address) {
  constexpr int AddressWidth = 100;
  Edit2->SetWidth(std::max(Edit2->Width(), AddressWidth));
  Edit2->SetText(Address);
}
