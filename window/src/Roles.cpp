#include "game/Texts.h"
#include "game/Unit2.h"
#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"
#include "window/Unit1.h"

void TForm1::Button1Click(TObject*) {
  ServerSocket1->SetPort(StrToInt(Edit1->Text()));
  ShowMessage(ServerOpened + Edit1->Text());
  ServerSocket1->SetActive(true);
  SetCaption(ServerCaption);
  Button2->SetEnabled(false);
  Button1->SetEnabled(false);
  Label25->SetCaption(YouStart);
}

void TForm1::Button2Click(TObject*) {
  ClientSocket1->SetPort(StrToInt(Edit1->Text()));
  ClientSocket1->SetAddress(Edit2->Text());
  FConnectFailed = false;
  FClientFramer = TMessageFramer();
  ClientSocket1->SetActive(true);
  ShowMessage(ConnectingTo + Edit2->Text() + ":" + Edit1->Text());
  // A refusal reported while the box was open leaves the player free to try again.
  if (FConnectFailed) return;
  PeerSocket = ClientSocket1->Socket();
  SetCaption(ClientCaption);
  Button2->SetEnabled(false);
  Button1->SetEnabled(false);
  Label25->SetCaption(OpponentStarts);
}
