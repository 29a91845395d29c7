#include "window/Unit1.h"

#include <initializer_list>

#include "game/Geometry.h"
#include "game/PieceKinds.h"
#include "game/Texts.h"
#include "game/Unit2.h"
#include "vcl/SysUtils.h"

TForm1* Form1 = nullptr;
bool BoardReceived = false;
int OppSelRow = 0;
int OppSelCol = 0;

namespace {

TFont LegendFont() {
  TFont Font;
  Font.Height = 13;
  return Font;
}

TFont HeadingFont() {
  TFont Font;
  Font.Pitch = fpFixed;
  return Font;
}

// Made and placed, but put on the form only once set up (PutOn): a control
// on no parent yet is hidden, and what is set on it costs no move or repaint.
template <class TControlClass>
TControlClass* Place(TForm1* Form, const char* Name, int Left, int Top) {
  auto* Control = new TControlClass(Form);
  Control->SetName(Name);
  Control->SetLeft(Left);
  Control->SetTop(Top);
  return Control;
}

void PutOn(TForm1* Form, std::initializer_list<TControl*> Controls) {
  for (TControl* Control : Controls) Control->SetParent(Form);
}

TLabel* PlaceLabel(TForm1* Form, const char* Name, int Left, int Top, const std::string& Caption) {
  auto* Label = Place<TLabel>(Form, Name, Left, Top);
  Label->SetCaption(Caption);
  return Label;
}

}  // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
  SetName("Form1");
  SetCaption(ProgramCaption);
  SetLeft(236);
  SetTop(131);
  SetColor(clBtnFace);
  SetFont(TFont{});
  CreateControls();
  CreateLegend();
  SetAutoSize(true);
  BindEvents();
}

void TForm1::CreateControls() {
  Button1 = Place<TButton>(this, "Button1", 0, 400);
  Button1->SetWidth(65);
  Button1->SetHeight(25);
  Button1->SetCaption(ServerButton);
  Button1->SetTabOrder(0);
  Button1->SetCancel(true);
  Button2 = Place<TButton>(this, "Button2", 0, 432);
  Button2->SetWidth(65);
  Button2->SetHeight(25);
  Button2->SetCaption(ClientButton);
  Button2->SetTabOrder(1);
  Label1 = PlaceLabel(this, "Label1", 72, 408, PortLabel);
  Edit1 = Place<TEdit>(this, "Edit1", 96, 408);
  Edit1->SetWidth(57);
  Edit1->SetHeight(21);
  Edit1->SetText(PortAtStart);
  Edit1->SetTabOrder(2);
  Label2 = PlaceLabel(this, "Label2", 72, 432, AddressLabel);
  Edit2 = Place<TEdit>(this, "Edit2", 96, 432);
  Edit2->SetWidth(81);
  Edit2->SetHeight(21);
  Edit2->SetTabOrder(3);
  ClientSocket1 = new TClientSocket(this);
  ClientSocket1->SetName("ClientSocket1");
  ServerSocket1 = new TServerSocket(this);
  ServerSocket1->SetName("ServerSocket1");
  Label25 = PlaceLabel(this, "Label25", 336, 352, "");
  Label28 = PlaceLabel(this, "Label28", 296, 432, WinningRule);
  PutOn(this, {Button1, Button2, Label1, Edit1, Label2, Edit2, Label25, Label28});
}

void TForm1::CreateLegend() {
  // One row per piece kind, in the order of the kinds table.
  TLabel* TForm1::*const Legend[] = {&TForm1::Label3,  &TForm1::Label5,  &TForm1::Label6, &TForm1::Label7,
                                     &TForm1::Label8,  &TForm1::Label9,  &TForm1::Label4, &TForm1::Label10,
                                     &TForm1::Label11, &TForm1::Label12, &TForm1::Label13};
  TLabel* TForm1::*const Counter[] = {&TForm1::Label14, &TForm1::Label15, &TForm1::Label16, &TForm1::Label17,
                                      &TForm1::Label18, &TForm1::Label19, &TForm1::Label20, &TForm1::Label21,
                                      &TForm1::Label22, &TForm1::Label23, &TForm1::Label24};
  static constexpr const char* LegendNames[] = {"Label3", "Label5",  "Label6",  "Label7",  "Label8", "Label9",
                                                "Label4", "Label10", "Label11", "Label12", "Label13"};
  for (std::size_t i = 0; i < PieceKinds.size(); ++i) {
    const int Top = 64 + 24 * int(i);
    this->*Legend[i] = PlaceLabel(this, LegendNames[i], 352, Top, PieceKinds[i].Legend);
    (this->*Legend[i])->SetFont(LegendFont());
    const std::string CounterName = "Label" + IntToStr(14 + int(i));
    this->*Counter[i] = PlaceLabel(this, CounterName.c_str(), 456, Top, IntToStr(PieceKinds[i].Count));
    (this->*Counter[i])->SetFont(LegendFont());
  }
  Label26 = PlaceLabel(this, "Label26", 432, 0, CounterHeading);
  Label26->SetAutoSize(false);
  Label26->SetWidth(53);
  Label26->SetHeight(41);
  Label26->SetLayout(tlBottom);
  Label26->SetFont(HeadingFont());
  Label27 = PlaceLabel(this, "Label27", 432, 40, CounterHeadingEnd);
  Label27->SetLayout(tlCenter);
  Label27->SetFont(HeadingFont());
  for (std::size_t i = 0; i < PieceKinds.size(); ++i) PutOn(this, {this->*Legend[i], this->*Counter[i]});
  PutOn(this, {Label26, Label27});
}

void TForm1::BindEvents() {
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };
  Button2->OnClick = [this](TObject* Sender) { Button2Click(Sender); };
  ServerSocket1->OnClientConnect = [this](TObject* S, TCustomWinSocket* C) { ServerSocket1ClientConnect(S, C); };
  ServerSocket1->OnClientDisconnect = [this](TObject* S, TCustomWinSocket* C) { ServerSocket1ClientDisconnect(S, C); };
  ServerSocket1->OnClientRead = [this](TObject* S, TCustomWinSocket* C) { ServerSocket1ClientRead(S, C); };
  ServerSocket1->OnPublicAddress = [this](TObject* S, const std::string& A) { ServerSocket1PublicAddress(S, A); };
  ServerSocket1->OnClientError = [this](TObject* S, TCustomWinSocket* C, TErrorEvent E, int& Code) {
    ServerSocket1ClientError(S, C, E, Code);
  };
  ClientSocket1->OnRead = [this](TObject* S, TCustomWinSocket* C) { ClientSocket1Read(S, C); };
  ClientSocket1->OnError = [this](TObject* S, TCustomWinSocket* C, TErrorEvent E, int& Code) {
    ClientSocket1Error(S, C, E, Code);
  };
}

void TForm1::FormCreate(TObject*) {
  for (int Row = 0; Row < BoardRows; ++Row)
    for (int Col = 0; Col < BoardCols; ++Col) {
      auto* Cell = new TNLabel(Row, Col, this);
      Cell->SetParent(this);
      Cells[CellIndex(Row, Col)] = Cell;
    }
  ServerSocket = ServerSocket1;
  ClientSocket = ClientSocket1;
  Counters = {Label14, Label15, Label16, Label17, Label18, Label19, Label20, Label21, Label22, Label23, Label24};
  StatusLine = Label25;
}
