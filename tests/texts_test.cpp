// The wording the player reads, byte for byte. The other tests name the
// texts; this is where their words are stated, so that a change to one is
// a decision and not a slip. Trailing blanks belong to their texts.
#include "game/Texts.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct TWording {
  const char* Name;
  std::string_view Text;
  std::string_view Words;
};

const TWording Wordings[] = {
    {"ProgramCaption", ProgramCaption, "Tarvenka"},
    {"ServerCaption", ServerCaption, "Tarvenka - Server"},
    {"ClientCaption", ClientCaption, "Tarvenka - Klient"},
    {"ServerButton", ServerButton, "Server"},
    {"ClientButton", ClientButton, "Klient"},
    {"PortLabel", PortLabel, "Port:"},
    {"PortAtStart", PortAtStart, "1234"},
    {"AddressLabel", AddressLabel, "IP:"},
    {"CounterHeading", CounterHeading, "počet figur "},
    {"CounterHeadingEnd", CounterHeadingEnd, "protihráče "},
    {"WinningRule", WinningRule, "Sebrání vlajky soupeře vyhrává"},
    {"HiddenPiece", HiddenPiece, "x"},
    {"YouStart", YouStart, "Hru začínáš ty"},
    {"OpponentStarts", OpponentStarts, "Hru začíná protihráč"},
    {"YourTurn", YourTurn, "Na tahu jsi ty"},
    {"OpponentsTurn", OpponentsTurn, "Na tahu je protihráč"},
    {"ServerOpened", ServerOpened, "Vytvoren server na portu "},
    {"ConnectingTo", ConnectingTo, "Pripojeno k serveru "},
    {"ClientJoined", ClientJoined, "Pripojil se klient "},
    {"ClientLeft", ClientLeft, "Klient se odpojil"},
    {"ServerLinkError", ServerLinkError, "Chyba pri komunikaci se serverem"},
    {"ClientLinkError", ClientLinkError, "Chyba pri komunikaci s klientem"},
    {"NoRoleYet", NoRoleYet, "Nastavte klient nebo server"},
    {"YouWon", YouWon, "Gratuluji, sebral jsi vlajku!"},
    {"YouLost", YouLost, "Prohral jsi"},
    {"OpponentStuck", OpponentStuck, "Remiza, druhy hrac se nemuze pohybovat"},
    {"YouAreStuck", YouAreStuck, "Remiza, nemuzes se pohybovat"},
};

TEST(Texts, ReadWordForWord) {
  for (const TWording& Wording : Wordings) EXPECT_EQ(Wording.Text, Wording.Words) << Wording.Name;
}

TEST(Texts, CzechLettersAreUtf8) {
  EXPECT_EQ(std::string_view(YouStart), "Hru za\xC4\x8D\xC3\xADn\xC3\xA1\xC5\xA1 ty");
  EXPECT_EQ(std::string_view(CounterHeadingEnd),
            "protihr\xC3\xA1\xC4\x8D"
            "e ");
}

}  // namespace
