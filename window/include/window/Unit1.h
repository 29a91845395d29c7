#pragma once
// The window module: the main window, the role buttons and the socket handlers.
#include <string>
#include <string_view>

#include "game/Unit2.h"
#include "protocol/MessageFramer.h"
#include "vcl/Forms.h"
#include "vcl/ScktComp.h"
#include "vcl/StdCtrls.h"

class TForm1 : public TForm {
public:
  explicit TForm1(TComponent* AOwner);

  TButton* Button1;
  TButton* Button2;
  TLabel* Label1;
  TLabel* Label2;
  TEdit* Edit1;
  TEdit* Edit2;
  TClientSocket* ClientSocket1;
  TServerSocket* ServerSocket1;
  TLabel* Label3;
  TLabel* Label4;
  TLabel* Label5;
  TLabel* Label6;
  TLabel* Label7;
  TLabel* Label8;
  TLabel* Label9;
  TLabel* Label10;
  TLabel* Label11;
  TLabel* Label12;
  TLabel* Label13;
  TLabel* Label14;
  TLabel* Label15;
  TLabel* Label16;
  TLabel* Label17;
  TLabel* Label18;
  TLabel* Label19;
  TLabel* Label20;
  TLabel* Label21;
  TLabel* Label22;
  TLabel* Label23;
  TLabel* Label24;
  TLabel* Label25;
  TLabel* Label26;
  TLabel* Label27;
  TLabel* Label28;

  void ServerSocket1ClientRead(TObject* Sender, TCustomWinSocket* Socket);
  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void ClientSocket1Read(TObject* Sender, TCustomWinSocket* Socket);
  void ServerSocket1ClientConnect(TObject* Sender, TCustomWinSocket* Socket);
  void ServerSocket1ClientDisconnect(TObject* Sender, TCustomWinSocket* Socket);
  void ClientSocket1Error(TObject* Sender, TCustomWinSocket* Socket, TErrorEvent ErrorEvent, int& ErrorCode);
  void ServerSocket1ClientError(TObject* Sender, TCustomWinSocket* Socket, TErrorEvent ErrorEvent, int& ErrorCode);
  void ServerSocket1PublicAddress(TObject* Sender, const std::string& Address);

private:
  void CreateControls();
  void CreateLegend();
  void BindEvents();
  void ReadMessages(TCustomWinSocket* Socket, TMessageFramer& Framer, TRole Branch);
  void Dispatch(std::string_view Text, TCustomWinSocket* Socket, TRole Branch);
  void TakeInBoard(std::string_view Text, TCustomWinSocket* Socket, TRole Branch);
  void ColourOpponentSelection(TColor Colour);
  bool IsIntruder(TCustomWinSocket* Socket) const;
  void ForgetConnection(TCustomWinSocket* Socket);
  void EnableRoleButtons();

  // One per connection: the server reads only its opponent, the client its
  // one connection, renewed with every attempt.
  TMessageFramer FServerFramer;
  TMessageFramer FClientFramer;
  bool FOpponentBound = false;
  bool FConnectFailed = false;
};

extern TForm1* Form1;
extern bool BoardReceived;
extern int OppSelRow;
extern int OppSelCol;
