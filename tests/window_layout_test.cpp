// The main window as the player first sees it: controls, texts, the board
// grid, keyboard order and the Esc key, and clicks reaching the cells.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <map>
#include <set>
#include <string>

#include "GameFixture.h"
#include "game/Texts.h"
#include "game/Unit2.h"
#include "vcl/SysUtils.h"
#include "window/Unit1.h"

namespace {

QWidget* FormWidget() {
  for (QWidget* Widget : QApplication::topLevelWidgets())
    if (Widget->objectName() == "Form1") return Widget;
  return nullptr;
}

QWidget* Child(const char* Name) {
  QWidget* Form = FormWidget();
  return Form ? Form->findChild<QWidget*>(Name) : nullptr;
}

QString Shown(QWidget* Widget) {
  if (auto* Label = qobject_cast<QLabel*>(Widget)) return Label->text();
  if (auto* Button = qobject_cast<QPushButton*>(Widget)) return Button->text();
  if (auto* Edit = qobject_cast<QLineEdit*>(Widget)) return Edit->text();
  return "<no text>";
}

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
    ASSERT_NE(FormWidget(), nullptr);
  }
};

TEST_F(WindowLayout, EveryControlHasItsPlaceSizeTextAndFont) {
  const auto Controls = Members();
  for (const ControlCase& Case : AllControls()) {
    SCOPED_TRACE(Case.Name);
    QWidget* Widget = Child(Case.Name);
    ASSERT_NE(Widget, nullptr);
    ASSERT_EQ(Widget->parentWidget(), FormWidget());
    EXPECT_TRUE(Widget->isVisible());
    EXPECT_EQ(Widget->x(), Case.Left);
    EXPECT_EQ(Widget->y(), Case.Top);
    if (Case.Width == Auto) {
      EXPECT_EQ(Widget->size(), Widget->sizeHint()) << "a self-sizing label fits its text";
    } else {
      EXPECT_EQ(Widget->width(), Case.Width);
      EXPECT_EQ(Widget->height(), Case.Height);
    }
    if (Case.Text)
      EXPECT_EQ(Shown(Widget).toStdString(), Case.Text);
    else
      EXPECT_FALSE(Shown(Widget).trimmed().isEmpty());
    EXPECT_EQ(Widget->font().pixelSize(), Case.FontPixels);

    // The form's member of that name is this very control.
    ASSERT_EQ(Controls.count(Case.Name), 1u);
    const TControl* Member = Controls.at(Case.Name);
    EXPECT_EQ(Member->Name(), Case.Name);
    EXPECT_EQ(Member->Left(), Case.Left);
    EXPECT_EQ(Member->Top(), Case.Top);
    if (const auto* Label = dynamic_cast<const TLabel*>(Member); Label && Case.Text) {
      EXPECT_EQ(Label->Caption(), Case.Text);
    }
  }
}

TEST_F(WindowLayout, LegendRowsAreTwentyFourApartWithCountersBeside) {
  ASSERT_EQ(std::size(LegendRows), Counters.size());
  int Total = 0;
  for (std::size_t i = 0; i < std::size(LegendRows); ++i) {
    SCOPED_TRACE(LegendRows[i].Legend);
    QWidget* Legend = Child(LegendRows[i].Legend);
    QWidget* Counter = Child(LegendRows[i].Counter);
    ASSERT_TRUE(Legend && Counter);
    EXPECT_EQ(Legend->y(), 64 + 24 * int(i));
    EXPECT_EQ(Counter->y(), Legend->y());
    EXPECT_LE(Legend->x() + Legend->width(), Counter->x()) << "legend text runs into its counter";
    // The game module counts on the same labels in the same order.
    EXPECT_EQ(Counters[i]->Name(), LegendRows[i].Counter);
    Total += StrToInt(Counters[i]->Caption());
  }
  EXPECT_EQ(Total, 40);
  EXPECT_EQ(Form1->Label4->Top(), 208) << "the scout's legend row is the seventh";
  EXPECT_EQ(Form1->Label20->Top(), 208);
}

TEST_F(WindowLayout, HeadingSettings) {
  auto* Upper = qobject_cast<QLabel*>(Child("Label26"));
  auto* Lower = qobject_cast<QLabel*>(Child("Label27"));
  ASSERT_TRUE(Upper && Lower);
  EXPECT_TRUE(Upper->alignment() & Qt::AlignBottom);
  EXPECT_TRUE(Lower->alignment() & Qt::AlignVCenter);
  EXPECT_TRUE(Upper->font().fixedPitch());
  EXPECT_TRUE(Lower->font().fixedPitch());
  EXPECT_EQ(Form1->Label26->Layout(), tlBottom);
  EXPECT_EQ(Form1->Label27->Layout(), tlCenter);
  EXPECT_FALSE(Form1->Label26->AutoSize());
}

TEST_F(WindowLayout, WindowCaptionClientAreaAndComponentsAtStart) {
  EXPECT_EQ(FormWidget()->windowTitle().toStdString(), ProgramCaption);
  EXPECT_EQ(Form1->Caption(), ProgramCaption);
  EXPECT_EQ(Form1->ClientWidth(), 485);
  EXPECT_EQ(Form1->ClientHeight(), 457);
  EXPECT_EQ(FormWidget()->size(), QSize(485, 457));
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
  for (int i = 0; i < 120; ++i) {
    ASSERT_NE(Cells[i], nullptr);
    Cells[i]->SetName("Cell" + std::to_string(i));  // only to find its widget
  }
  const QImage Shot = FormWidget()->grab().toImage();
  const QColor Olive(128, 128, 0);
  const QColor Maroon(128, 0, 0);
  for (int i = 0; i < 120; ++i) {
    const TNLabel* Cell = Cells[i];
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
    const QPoint Centre(Cell->Left() + 15, Cell->Top() + 15);
    QWidget* Hit = FormWidget()->childAt(Centre);
    ASSERT_NE(Hit, nullptr);
    EXPECT_EQ(Hit->objectName().toStdString(), Cell->Name());
    EXPECT_EQ(Hit->font().pixelSize(), 11) << "cells write in the window's font";
    for (const QPoint Corner : {QPoint(Cell->Left(), Cell->Top()), Centre, QPoint(Cell->Left() + 29, Cell->Top() + 29)})
      EXPECT_EQ(Shot.pixelColor(Corner), Lake ? Maroon : Olive) << Corner.x() << "," << Corner.y();
  }
  // One pixel of the window shows between neighbours.
  const QColor Face = FormWidget()->palette().color(QPalette::Window);
  EXPECT_EQ(Shot.pixelColor(40, 25), Face);
  EXPECT_EQ(Shot.pixelColor(25, 40), Face);
  EXPECT_EQ(FormWidget()->childAt(40, 25), nullptr);
}

TEST_F(WindowLayout, TabKeyWalksButtonsThenFields) {
  FormWidget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FormWidget()));
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "Button1");
  for (const char* Next : {"Button2", "Edit1", "Edit2", "Button1"}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), Next);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "Edit2");
}

// Esc goes to whichever part of the window has the keyboard.
class EscapeKey : public WindowLayout, public ::testing::WithParamInterface<const char*> {};

TEST_P(EscapeKey, ClicksServerWhileItIsEnabled) {
  const std::string Port = IntToStr(FreePort());
  Form1->Edit1->SetText(Port);
  FormWidget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FormWidget()));
  QWidget* Target = std::string(GetParam()) == "Form1" ? FormWidget() : Child(GetParam());
  ASSERT_NE(Target, nullptr);
  Target->setFocus();

  QTest::keyClick(Target, Qt::Key_Escape);
  ASSERT_EQ(Messages, std::vector<std::string>{ServerOpened + Port});
  EXPECT_TRUE(Form1->ServerSocket1->Active());
  EXPECT_EQ(Form1->Caption(), ServerCaption);
  EXPECT_FALSE(Form1->Button1->Enabled());

  // Button1 is disabled now: Esc does nothing more.
  QTest::keyClick(FormWidget()->focusWidget() ? FormWidget()->focusWidget() : FormWidget(), Qt::Key_Escape);
  QTest::keyClick(FormWidget(), Qt::Key_Escape);
  Settle();
  EXPECT_EQ(Messages.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Focus, EscapeKey, ::testing::Values("Form1", "Edit1", "Edit2", "Button2"),
                         [](const auto& Info) { return std::string(Info.param); });

TEST_F(WindowLayout, EscapeDoesNothingWhileServerButtonIsDisabled) {
  Form1->Edit1->SetText(IntToStr(FreePort()));
  Form1->Button1->SetEnabled(false);
  QWidget* Edit = Child("Edit1");
  Edit->setFocus();
  QTest::keyClick(Edit, Qt::Key_Escape);
  QTest::keyClick(FormWidget(), Qt::Key_Escape);
  Settle();
  EXPECT_TRUE(Messages.empty());
  EXPECT_FALSE(Form1->ServerSocket1->Active());
  EXPECT_EQ(Form1->Caption(), ProgramCaption);
  EXPECT_TRUE(Form1->Button2->Enabled());
}

TEST_F(WindowLayout, OtherKeysDoNotChooseARole) {
  Form1->Edit1->SetText(IntToStr(FreePort()));
  for (const Qt::Key Key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter}) QTest::keyClick(FormWidget(), Key);
  Settle();
  EXPECT_TRUE(Messages.empty());
  EXPECT_FALSE(Form1->ServerSocket1->Active());
}

class CellClick : public WindowLayout, public ::testing::WithParamInterface<int> {
protected:
  QWidget* CellWidget(int Index) {
    Cells[Index]->SetName("Clicked");
    QWidget* Widget = FormWidget()->childAt(Cells[Index]->Left() + 15, Cells[Index]->Top() + 15);
    return Widget && Widget->objectName() == "Clicked" ? Widget : nullptr;
  }
};

TEST_P(CellClick, WithoutARoleAsksForOne) {
  QWidget* Widget = CellWidget(GetParam());
  ASSERT_NE(Widget, nullptr);
  QTest::mouseClick(Widget, Qt::LeftButton);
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
  Cells[94]->SetName("Target");
  QWidget* Widget = FormWidget()->childAt(Cells[94]->Left() + 3, Cells[94]->Top() + 27);
  ASSERT_NE(Widget, nullptr);
  ASSERT_EQ(Widget->objectName(), "Target");
  QTest::mouseClick(Widget, Qt::LeftButton, {}, QPoint(3, 27));
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(PlacedCount, 1);
  for (int i = 0; i < 120; ++i) EXPECT_EQ(Cells[i]->Caption(), i == 94 ? "V" : "") << i;
  EXPECT_EQ(qobject_cast<QLabel*>(Widget)->text(), "V");

  // Other mouse buttons are no click.
  Cells[95]->SetName("Other");
  QWidget* Other = FormWidget()->childAt(Cells[95]->Left() + 15, Cells[95]->Top() + 15);
  ASSERT_NE(Other, nullptr);
  QTest::mouseClick(Other, Qt::RightButton);
  EXPECT_EQ(PlacedCount, 1);
  EXPECT_EQ(Cells[95]->Caption(), "");
}

}  // namespace
