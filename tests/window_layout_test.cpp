// The main window as the player first sees it: controls, texts, the board
// grid, keyboard order and the Esc key, and clicks reaching the cells.
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "GameFixture.h"
#include "game/Texts.h"
#include "game/Unit2.h"
#include "vcl/SysUtils.h"
#include "window/Unit1.h"

namespace {

std::map<std::string, TControl*> Members() {
  TForm1* F = Form1;
  return {{"Button1", F->Button1}, {"Button2", F->Button2}, {"Label1", F->Label1},   {"Label2", F->Label2},
          {"Edit1", F->Edit1},     {"Edit2", F->Edit2},     {"Label3", F->Label3},   {"Label4", F->Label4},
          {"Label5", F->Label5},   {"Label6", F->Label6},   {"Label7", F->Label7},   {"Label8", F->Label8},
          {"Label9", F->Label9},   {"Label10", F->Label10}, {"Label11", F->Label11}, {"Label12", F->Label12},
          {"Label13", F->Label13}, {"Label14", F->Label14}, {"Label15", F->Label15}, {"Label16", F->Label16},
          {"Label17", F->Label17}, {"Label18", F->Label18}, {"Label19", F->Label19}, {"Label20", F->Label20},
          {"Label21", F->Label21}, {"Label22", F->Label22}, {"Label23", F->Label23}, {"Label24", F->Label24},
          {"Label25", F->Label25}, {"Label26", F->Label26}, {"Label27", F->Label27}, {"Label28", F->Label28}};
}

constexpr int Auto = -1;  // the control sizes itself to its text

struct ControlCase {
  const char* Name;
  int Left, Top, Width, Height;
  const char* Text;  // nullptr: any non-empty text
  int FontPixels;
};

// Legend rows top to bottom: legend label, its caption, counter, counter at start.
struct LegendRow {
  const char* Legend;
  const char* Caption;
  const char* Counter;
  const char* Count;
};

constexpr LegendRow LegendRows[] = {
    {"Label3", "9 - Maršál", "Label14", "1"},      {"Label5", "8 - Generál", "Label15", "1"},
    {"Label6", "7 - Kapitán", "Label16", "2"},     {"Label7", "6 - Kadet", "Label17", "3"},
    {"Label8", "5 - Kaprál", "Label18", "4"},      {"Label9", "4 - Střelec", "Label19", "5"},
    {"Label4", "3 - Průzkumník ", "Label20", "8"}, {"Label10", "2 - Minér", "Label21", "6"},
    {"Label11", "1 - Špión", "Label22", "1"},      {"Label12", "M - Minové pole", "Label23", "8"},
    {"Label13", "V - Vlajka", "Label24", "1"},
};

std::vector<ControlCase> AllControls() {
  std::vector<ControlCase> Cases = {
      {"Button1", 0, 400, 65, 25, ServerButton, 11},
      {"Button2", 0, 432, 65, 25, ClientButton, 11},
      {"Label1", 72, 408, Auto, Auto, PortLabel, 11},
      {"Edit1", 96, 408, 57, 21, PortAtStart, 11},
      {"Label2", 72, 432, Auto, Auto, AddressLabel, 11},
      {"Edit2", 96, 432, 81, 21, "", 11},
      {"Label25", 336, 352, Auto, Auto, "", 11},
      {"Label26", 432, 0, 53, 41, CounterHeading, 11},
      {"Label27", 432, 40, Auto, Auto, CounterHeadingEnd, 11},
      {"Label28", 296, 432, Auto, Auto, nullptr, 11},
  };
  int Top = 64;
  for (const LegendRow& Row : LegendRows) {
    Cases.push_back({Row.Legend, 352, Top, Auto, Auto, Row.Caption, 13});
    Cases.push_back({Row.Counter, 456, Top, Auto, Auto, Row.Count, 13});
    Top += 24;
  }
  return Cases;
}

bool IsLakeCell(int Row, int Col) {
  static const std::set<int> Lakes = {42, 43, 46, 47, 52, 53, 56, 57, 62, 63, 66, 67, 72, 73, 76, 77};
  return Lakes.count(Row * 10 + Col) == 1;
}

class WindowLayout : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    Form1->Show();
    ASSERT_TRUE(ShownVisible(*Form1));
  }
};

bool Blank(const std::string& Text) {
  return std::ranges::all_of(Text, [](char Letter) { return Letter == ' '; });
}

TEST_F(WindowLayout, EveryControlHasItsPlaceSizeTextAndFont) {
  const auto Controls = Members();
  for (const ControlCase& Case : AllControls()) {
    SCOPED_TRACE(Case.Name);
    ASSERT_EQ(Controls.count(Case.Name), 1u);
    TControl* const Control = Controls.at(Case.Name);
    EXPECT_TRUE(ShownInside(*Control, *Form1));
    EXPECT_TRUE(ShownVisible(*Control));
    const TShownBounds Shown = ShownBounds(*Control);
    EXPECT_EQ(Shown.Left, Case.Left);
    EXPECT_EQ(Shown.Top, Case.Top);
    if (Case.Width == Auto) {
      const auto* Label = dynamic_cast<const TLabel*>(Control);
      ASSERT_NE(Label, nullptr);
      const TShownBounds Needed = TextExtent(*Label);
      EXPECT_EQ(Shown.Width, Needed.Width) << "a self-sizing label fits its text";
      EXPECT_EQ(Shown.Height, Needed.Height) << "a self-sizing label fits its text";
    } else {
      EXPECT_EQ(Shown.Width, Case.Width);
      EXPECT_EQ(Shown.Height, Case.Height);
    }
    if (Case.Text)
      EXPECT_EQ(ShownText(*Control), Case.Text);
    else
      EXPECT_FALSE(Blank(ShownText(*Control)));
    EXPECT_EQ(ShownFontHeight(*Control), Case.FontPixels);

    // The form's member of that name is this very control.
    EXPECT_EQ(Control->Name(), Case.Name);
    EXPECT_EQ(Control->Left(), Case.Left);
    EXPECT_EQ(Control->Top(), Case.Top);
    if (const auto* Label = dynamic_cast<const TLabel*>(Control); Label && Case.Text) {
      EXPECT_EQ(Label->Caption(), Case.Text);
    }
  }
}

TEST_F(WindowLayout, LegendRowsAreTwentyFourApartWithCountersBeside) {
  ASSERT_EQ(std::size(LegendRows), Counters.size());
  const auto Controls = Members();
  int Total = 0;
  for (std::size_t i = 0; i < std::size(LegendRows); ++i) {
    SCOPED_TRACE(LegendRows[i].Legend);
    const TShownBounds Legend = ShownBounds(*Controls.at(LegendRows[i].Legend));
    const TShownBounds Counter = ShownBounds(*Controls.at(LegendRows[i].Counter));
    EXPECT_EQ(Legend.Top, 64 + 24 * int(i));
    EXPECT_EQ(Counter.Top, Legend.Top);
    EXPECT_LE(Legend.Left + Legend.Width, Counter.Left) << "legend text runs into its counter";
    // The game module counts on the same labels in the same order.
    EXPECT_EQ(Counters[i]->Name(), LegendRows[i].Counter);
    Total += StrToInt(Counters[i]->Caption());
  }
  EXPECT_EQ(Total, 40);
  EXPECT_EQ(Form1->Label4->Top(), 208) << "the scout's legend row is the seventh";
  EXPECT_EQ(Form1->Label20->Top(), 208);
}

TEST_F(WindowLayout, HeadingSettings) {
  EXPECT_EQ(ShownLayout(*Form1->Label26), tlBottom);
  EXPECT_EQ(ShownLayout(*Form1->Label27), tlCenter);
  // Fixed pitch is asked for; the toolkits take it as a hint only.
  EXPECT_EQ(Form1->Label26->Font().Pitch, fpFixed);
  EXPECT_EQ(Form1->Label27->Font().Pitch, fpFixed);
  EXPECT_EQ(Form1->Label26->Layout(), tlBottom);
  EXPECT_EQ(Form1->Label27->Layout(), tlCenter);
  EXPECT_FALSE(Form1->Label26->AutoSize());
}

TEST_F(WindowLayout, WindowCaptionClientAreaAndComponentsAtStart) {
  EXPECT_EQ(ShownText(*Form1), ProgramCaption);
  EXPECT_EQ(Form1->Caption(), ProgramCaption);
  EXPECT_EQ(Form1->ClientWidth(), 485);
  EXPECT_EQ(Form1->ClientHeight(), 457);
  EXPECT_EQ(ShownBounds(*Form1).Width, 485);
  EXPECT_EQ(ShownBounds(*Form1).Height, 457);
  EXPECT_TRUE(Form1->Button1->Enabled());
  EXPECT_TRUE(Form1->Button2->Enabled());
  EXPECT_TRUE(Form1->Button1->Cancel());
  EXPECT_FALSE(Form1->Button2->Cancel());
  EXPECT_EQ(Form1->ServerSocket1->Name(), "ServerSocket1");
  EXPECT_EQ(Form1->ClientSocket1->Name(), "ClientSocket1");
  EXPECT_EQ(Form1->ServerSocket1->Port(), 0);
  EXPECT_EQ(Form1->ClientSocket1->Port(), 0);
  EXPECT_EQ(Form1->ClientSocket1->Address(), "");
  EXPECT_FALSE(Form1->ServerSocket1->Active());
  EXPECT_FALSE(Form1->ClientSocket1->Active());
  EXPECT_EQ(ServerSocket, Form1->ServerSocket1);
  EXPECT_EQ(ClientSocket, Form1->ClientSocket1);
  EXPECT_EQ(StatusLine, Form1->Label25);
}

TEST_F(WindowLayout, CellGridGeometryColoursAndCaptions) {
  for (int i = 0; i < 120; ++i) ASSERT_NE(Cells[i], nullptr);
  for (int i = 0; i < 120; ++i) {
    TNLabel* const Cell = Cells[i];
    const int Row = i / 10;
    const int Col = i % 10;
    SCOPED_TRACE("cell " + std::to_string(i));
    EXPECT_EQ(Cell->FRow, Row);
    EXPECT_EQ(Cell->FCol, Col);
    EXPECT_EQ(Cell->Left(), 10 + 31 * Col);
    EXPECT_EQ(Cell->Top(), 10 + 31 * Row);
    EXPECT_EQ(Cell->Width(), 30);
    EXPECT_EQ(Cell->Height(), 30);
    EXPECT_FALSE(Cell->AutoSize());
    EXPECT_EQ(Cell->Alignment(), taCenter);
    EXPECT_EQ(Cell->Layout(), tlCenter);
    EXPECT_EQ(Cell->Caption(), "");
    EXPECT_EQ(Cell->Owner(), Form1);
    EXPECT_EQ(Cell->Parent(), Form1);
    const bool Lake = IsLakeCell(Row, Col);
    EXPECT_EQ(Cell->Color(), Lake ? clMaroon : clOlive);
    // What is painted: the cell's colour edge to edge, and nothing else on top of it.
    EXPECT_EQ(ControlAt(*Form1, Cell->Left() + 15, Cell->Top() + 15), Cell);
    EXPECT_EQ(ShownFontHeight(*Cell), 11) << "cells write in the window's font";
    const std::pair<int, int> Points[] = {
        {Cell->Left(), Cell->Top()}, {Cell->Left() + 15, Cell->Top() + 15}, {Cell->Left() + 29, Cell->Top() + 29}};
    for (const auto& [X, Y] : Points) EXPECT_EQ(ShownColour(*Form1, X, Y), Lake ? clMaroon : clOlive) << X << "," << Y;
  }
  // One pixel of the window shows between neighbours.
  const TColor Face = PaintedColour(Form1->Color());
  EXPECT_EQ(ShownColour(*Form1, 40, 25), Face);
  EXPECT_EQ(ShownColour(*Form1, 25, 40), Face);
  EXPECT_EQ(ControlAt(*Form1, 40, 25), nullptr);
}

TEST_F(WindowLayout, TabKeyWalksButtonsThenFields) {
  ASSERT_TRUE(Activate(*Form1));
  ASSERT_NE(Focused(), nullptr);
  EXPECT_EQ(Focused()->Name(), "Button1");
  for (const char* Next : {"Button2", "Edit1", "Edit2", "Button1"}) {
    PressKey(TKey::Tab);
    ASSERT_NE(Focused(), nullptr);
    EXPECT_EQ(Focused()->Name(), Next);
  }
  PressKey(TKey::BackTab);
  ASSERT_NE(Focused(), nullptr);
  EXPECT_EQ(Focused()->Name(), "Edit2");
}

TEST_F(WindowLayout, TheIpFieldShowsTheLongestPublicAddressWhole) {
  // Cut short, the field would show the address's end, which reads as another address.
  Form1->ServerSocket1PublicAddress(nullptr, "255.255.255.255");
  EXPECT_EQ(ShownText(*Form1->Edit2), "255.255.255.255");
  EXPECT_TRUE(ShownWhole(*Form1->Edit2));
  const TShownBounds Field = ShownBounds(*Form1->Edit2);
  EXPECT_LT(Field.Left + Field.Width, ShownBounds(*Form1->Label28).Left) << "it reaches the text beside it";
}

// Esc goes to whichever part of the window has the keyboard.
class EscapeKey : public WindowLayout, public ::testing::WithParamInterface<const char*> {};

TEST_P(EscapeKey, ClicksServerWhileItIsEnabled) {
  const std::string Port = IntToStr(FreePort());
  Form1->Edit1->SetText(Port);
  ASSERT_TRUE(Activate(*Form1));
  TControl* const Target = std::string(GetParam()) == "Form1" ? Form1 : Members().at(GetParam());
  Focus(*Target);

  PressKey(*Target, TKey::Escape);
  ASSERT_EQ(Messages, std::vector<std::string>{ServerOpened + Port});
  EXPECT_TRUE(Form1->ServerSocket1->Active());
  EXPECT_EQ(Form1->Caption(), ServerCaption);
  EXPECT_FALSE(Form1->Button1->Enabled());

  // Button1 is disabled now: Esc does nothing more.
  PressKey(TKey::Escape);
  PressKey(*Form1, TKey::Escape);
  Settle();
  EXPECT_EQ(Messages.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Focus, EscapeKey, ::testing::Values("Form1", "Edit1", "Edit2", "Button2"),
                         [](const auto& Info) { return std::string(Info.param); });

TEST_F(WindowLayout, EscapeDoesNothingWhileServerButtonIsDisabled) {
  Form1->Edit1->SetText(IntToStr(FreePort()));
  Form1->Button1->SetEnabled(false);
  Focus(*Form1->Edit1);
  PressKey(*Form1->Edit1, TKey::Escape);
  PressKey(*Form1, TKey::Escape);
  Settle();
  EXPECT_TRUE(Messages.empty());
  EXPECT_FALSE(Form1->ServerSocket1->Active());
  EXPECT_EQ(Form1->Caption(), ProgramCaption);
  EXPECT_TRUE(Form1->Button2->Enabled());
}

TEST_F(WindowLayout, OtherKeysDoNotChooseARole) {
  Form1->Edit1->SetText(IntToStr(FreePort()));
  for (const TKey Key : {TKey::Return, TKey::Space, TKey::Enter}) PressKey(*Form1, Key);
  Settle();
  EXPECT_TRUE(Messages.empty());
  EXPECT_FALSE(Form1->ServerSocket1->Active());
}

class CellClick : public WindowLayout, public ::testing::WithParamInterface<int> {};

TEST_P(CellClick, WithoutARoleAsksForOne) {
  TNLabel* const Cell = Cells[GetParam()];
  ASSERT_EQ(ControlAt(*Form1, Cell->Left() + 15, Cell->Top() + 15), Cell);
  ASSERT_TRUE(Click(*Cell));
  EXPECT_EQ(Messages, std::vector<std::string>{NoRoleYet});
  EXPECT_EQ(PlacedCount, 0);
  for (int i = 0; i < 120; ++i) EXPECT_EQ(Cells[i]->Caption(), "") << i;
}

INSTANTIATE_TEST_SUITE_P(Cells, CellClick, ::testing::Values(0, 9, 42, 77, 110, 119),
                         [](const auto& Info) { return "Index" + std::to_string(Info.param); });

TEST_F(WindowLayout, ClickReachesTheCellUnderThePointer) {
  // As server, a click in a home row places the first piece on exactly that cell.
  Form1->ServerSocket1->SetPort(FreePort());
  Form1->ServerSocket1->SetActive(true);
  ASSERT_TRUE(Form1->ServerSocket1->Active());
  TNLabel* const Target = Cells[94];
  ASSERT_EQ(ControlAt(*Form1, Target->Left() + 3, Target->Top() + 27), Target);
  ASSERT_TRUE(ClickAt(*Target, 3, 27));
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(PlacedCount, 1);
  for (int i = 0; i < 120; ++i) EXPECT_EQ(Cells[i]->Caption(), i == 94 ? "V" : "") << i;
  EXPECT_EQ(ShownText(*Target), "V");

  // Other mouse buttons are no click.
  TNLabel* const Other = Cells[95];
  ASSERT_EQ(ControlAt(*Form1, Other->Left() + 15, Other->Top() + 15), Other);
  ASSERT_TRUE(Click(*Other, TMouseButton::Right));
  EXPECT_EQ(PlacedCount, 1);
  EXPECT_EQ(Cells[95]->Caption(), "");
}

}  // namespace
