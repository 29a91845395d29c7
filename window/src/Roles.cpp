#include "game/Unit2.h"
#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"
#include "window/Unit1.h"

void TForm1::Button1Click(TObject*) {
  ServerSocket1->SetPort(StrToInt(Edit1->Text()));
  ShowMessage("Vytvoren server na portu " + Edit1->Text());
  ServerSocket1->SetActive(true);
  SetCaption("Tarvenka - Server");
  Button2->SetEnabled(false);
  Button1->SetEnabled(false);
  Label25->SetCaption("Hru začínáš ty");
}

void TForm1::Button2Click(TObject*) {
  ClientSocket1->SetPort(StrToInt(Edit1->Text()));
  ClientSocket1->SetAddress(Edit2->Text());
  FConnectFailed = false;
  FClientFramer = TMessageFramer();
  ClientSocket1->SetActive(true);
  ShowMessage("Pripojeno k serveru " + Edit2->Text() + ":" + Edit1->Text());
  // A refusal reported while the box was open leaves the player free to try again.
  if (FConnectFailed) return;
  PeerSocket = ClientSocket1->Socket();
  SetCaption("Tarvenka - Klient");
  Button2->SetEnabled(false);
  Button1->SetEnabled(false);
  Label25->SetCaption("Hru začíná protihráč");
}
