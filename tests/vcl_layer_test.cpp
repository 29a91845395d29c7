// The platform layer's conversions, its handling of failed calls inside event
// handlers, the application's end request, the two seams and the one box of
// a kind at a time.
#include <cctype>
#include <climits>
#include <optional>

#include "GameFixture.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Seams.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

namespace {

struct ConversionCase {
  const char* Text;
  std::optional<int> Value;  // empty: not a number
};

void PrintTo(const ConversionCase& Case, std::ostream* Out) { *Out << '"' << Case.Text << '"'; }

// Test names spell the text out, so that each case can be run on its own.
std::string CaseName(const ::testing::TestParamInfo<ConversionCase>& Info) {
  std::string Name = std::to_string(Info.index) + (Info.param.Value ? "_" : "_bad_");
  for (const char* c = Info.param.Text; *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c)))
      Name += *c;
    else if (*c == '-')
      Name += "minus";
    else if (*c == '+')
      Name += "plus";
    else
      Name += '_';
  }
  return Name;
}

class StrToIntTable : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(StrToIntTable, ConvertsDecimalTextOrRaisesConvertError) {
  const ConversionCase& Case = GetParam();
  if (Case.Value) {
    EXPECT_EQ(StrToInt(Case.Text), *Case.Value);
    return;
  }
  try {
    const int Value = StrToInt(Case.Text);
    ADD_FAILURE() << "\"" << Case.Text << "\" gave " << Value;
  } catch (const EConvertError& Error) {
    EXPECT_NE(Error.Message().find(Case.Text), std::string::npos) << "the report names the text: " << Error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntTable,
    ::testing::Values(ConversionCase{"0", 0}, ConversionCase{"1234", 1234}, ConversionCase{"007", 7},
                      ConversionCase{"-5", -5}, ConversionCase{"+7", 7}, ConversionCase{"-0", 0},
                      ConversionCase{" 42", 42}, ConversionCase{"42 ", 42}, ConversionCase{"\t 65535 \t", 65535},
                      ConversionCase{"2147483647", INT_MAX}, ConversionCase{"-2147483648", INT_MIN},
                      ConversionCase{"", {}}, ConversionCase{"   ", {}}, ConversionCase{"12a", {}},
                      ConversionCase{"abc", {}}, ConversionCase{"a12", {}}, ConversionCase{"1 2", {}},
                      ConversionCase{"1.5", {}}, ConversionCase{"+", {}}, ConversionCase{"-", {}},
                      ConversionCase{"+-1", {}}, ConversionCase{"--1", {}}, ConversionCase{"++1", {}},
                      ConversionCase{"2147483648", {}}, ConversionCase{"-2147483649", {}},
                      ConversionCase{"99999999999999999999", {}}, ConversionCase{"0x10", {}}),
    CaseName);

TEST(IntToStr, WritesPlainDecimal) {
  const std::pair<int, const char*> Cases[] = {
      {0, "0"}, {7, "7"}, {-1, "-1"}, {40, "40"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const auto& [Value, Text] : Cases) {
    EXPECT_EQ(IntToStr(Value), Text);
    EXPECT_EQ(StrToInt(IntToStr(Value)), Value);
  }
}

// A timer of the layer that runs Job once, from the event loop, after Delay.
class TLater {
public:
  TLater(unsigned Delay, std::function<void()> Job) {
    FTimer.SetInterval(Delay);
    FTimer.OnTimer = [this, Job = std::move(Job)](TObject*) {
      FTimer.SetEnabled(false);
      Job();
    };
  }

private:
  TTimer FTimer{nullptr};
};

// A form of its own with one button, clicked for real.
class LayerFixture : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    Form = new TForm(&Application);
    Form->SetName("ProbeForm");
    Button = new TButton(Form);
    Button->SetName("ProbeButton");
    Button->SetBounds(10, 10, 80, 25);
    Button->SetCaption("Zkus");
    Button->SetParent(Form);
    Form->SetAutoSize(true);
    Form->Show();
  }

  TForm* Form = nullptr;
  TButton* Button = nullptr;
  std::vector<int> Steps;
};

TEST_F(LayerFixture, FailedCallEndsTheHandlerAndIsReported) {
  Button->OnClick = [this](TObject* Sender) {
    EXPECT_EQ(Sender, Button);
    Steps.push_back(1);
    Steps.push_back(StrToInt("abc"));
    Steps.push_back(2);
  };
  ASSERT_TRUE(Click(*Button));
  EXPECT_EQ(Steps, std::vector<int>{1});
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("abc"), std::string::npos) << Messages[0];
  EXPECT_FALSE(Application.Terminated());

  // The layer and the button go on working.
  ASSERT_TRUE(Click(*Button));
  EXPECT_EQ(Steps, (std::vector<int>{1, 1}));
  EXPECT_EQ(Messages.size(), 2u);
  Button->OnClick = [this](TObject*) { Steps.push_back(StrToInt("9")); };
  ASSERT_TRUE(Click(*Button));
  EXPECT_EQ(Steps, (std::vector<int>{1, 1, 9}));
  EXPECT_EQ(Messages.size(), 2u);
}

// A control is set up before it goes on its form: it shows nowhere until
// then, and then shows exactly as set, also when taken off and put on again.
TEST_F(LayerFixture, ControlSetUpOffItsFormShowsAsSetOncePutOn) {
  auto* Label = new TLabel(Form);
  Label->SetCaption("Mimo");
  Label->SetAutoSize(false);
  Label->SetBounds(100, 4, 40, 20);
  Label->SetLeft(104);
  EXPECT_FALSE(ShownVisible(*Label));

  Label->SetParent(Form);
  ASSERT_TRUE(ShownVisible(*Label));
  EXPECT_TRUE(ShownInside(*Label, *Form));
  EXPECT_EQ(ShownBounds(*Label), (TShownBounds{104, 4, 40, 20}));
  EXPECT_EQ(ShownText(*Label), "Mimo");
  EXPECT_EQ(ShownBounds(*Form).Width, 144);

  Label->SetParent(nullptr);
  EXPECT_FALSE(ShownVisible(*Label));
  Label->SetTop(30);
  Label->SetCaption("Zpět");
  Label->SetParent(Form);
  ASSERT_TRUE(ShownVisible(*Label));
  EXPECT_EQ(ShownBounds(*Label), (TShownBounds{104, 30, 40, 20}));
  EXPECT_EQ(ShownText(*Label), "Zpět");
}

TEST_F(LayerFixture, ClickRunsTheHandlerOnceAndOnlyWhileEnabled) {
  int Clicks = 0;
  Button->OnClick = [&](TObject*) { ++Clicks; };
  EXPECT_TRUE(Click(*Button));
  EXPECT_EQ(Clicks, 1);
  Button->SetEnabled(false);
  EXPECT_FALSE(Click(*Button)) << "a disabled button takes no click";
  EXPECT_EQ(Clicks, 1);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(LayerFixture, TerminateLetsTheHandlerFinishAndEndsTheLoop) {
  EXPECT_FALSE(Application.Terminated());
  Button->OnClick = [this](TObject*) {
    Steps.push_back(1);
    Application.Terminate();
    Steps.push_back(2);
  };
  bool TimedOut = false;
  const TLater Press(1, [this] { Click(*Button); });
  // Bounds the test should the request to end be lost.
  const TLater Guard(5000, [&] {
    TimedOut = true;
    LeaveEventLoop();
  });
  Application.Run();
  EXPECT_FALSE(TimedOut);
  EXPECT_TRUE(Application.Terminated());
  EXPECT_EQ(Steps, (std::vector<int>{1, 2}));
  EXPECT_TRUE(Messages.empty());
}

TEST_F(LayerFixture, RunAfterTerminateReturnsAtOnce) {
  Application.Terminate();
  EXPECT_TRUE(Application.Terminated());
  bool TimedOut = false;
  const TLater Guard(5000, [&] {
    TimedOut = true;
    LeaveEventLoop();
  });
  Application.Run();
  EXPECT_FALSE(TimedOut);
}

TEST_F(LayerFixture, ShowMessageAndSleepGoThroughTheSeams) {
  ShowMessage("Ahoj");
  ShowMessage("Hru začínáš ty");
  Sleep(3000);
  Sleep(0);
  EXPECT_EQ(Messages, (std::vector<std::string>{"Ahoj", "Hru začínáš ty"}));
  EXPECT_EQ(Sleeps, (std::vector<unsigned>{3000, 0}));
  EXPECT_FALSE(OpenMessageBox()) << "no box is shown";
}

// A box of news from the network is not opened again while one of its kind
// stands, whatever text follows the kind; another kind is, and so is the
// same kind once the first has closed.
TEST_F(LayerFixture, ABoxOfAKindThatStandsIsNotOpenedAgain) {
  std::vector<bool> Stood;
  WhileMessageShown = [&](const std::string& Text) {
    Stood.push_back(MessageStands("Pripojil se klient "));
    if (Text != "Pripojil se klient (10.0.0.1)") return;
    ShowMessageOfKind("Pripojil se klient ", "Pripojil se klient (10.0.0.2)");
    ShowMessageOfKind("Klient se odpojil", "Klient se odpojil");
  };
  EXPECT_FALSE(MessageStands("Pripojil se klient "));
  ShowMessageOfKind("Pripojil se klient ", "Pripojil se klient (10.0.0.1)");
  ShowMessageOfKind("Pripojil se klient ", "Pripojil se klient (10.0.0.3)");
  EXPECT_EQ(Messages, (std::vector<std::string>{"Pripojil se klient (10.0.0.1)", "Klient se odpojil",
                                                "Pripojil se klient (10.0.0.3)"}));
  EXPECT_EQ(Stood, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(MessageStands("Pripojil se klient "));
}

TEST_F(LayerFixture, WithoutSeamsShowMessageIsAModalBoxThatReturnsWhenClosed) {
  SetSeams({});
  std::optional<TShownBox> Seen;
  TTimer Closer(nullptr);
  Closer.SetInterval(20);
  Closer.OnTimer = [&](TObject*) {
    if (Seen) return;
    Seen = OpenMessageBox();
    if (Seen) PressMessageBoxOk();
  };
  bool TimedOut = false;
  const TLater Guard(5000, [&] {
    TimedOut = true;
    PressMessageBoxOk();
  });
  ShowMessage("Pripojil se klient (127.0.0.1)");
  EXPECT_FALSE(TimedOut);
  ASSERT_TRUE(Seen) << "no box was open while ShowMessage ran";
  EXPECT_EQ(Seen->Title, "Tarvenka");
  EXPECT_EQ(Seen->Text, "Pripojil se klient (127.0.0.1)");
  EXPECT_EQ(Seen->Buttons, 1);
  EXPECT_TRUE(Seen->Modal);
  EXPECT_FALSE(OpenMessageBox()) << "the box closed";
  EXPECT_TRUE(Messages.empty());
}

}  // namespace
