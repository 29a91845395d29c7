#pragma once
// The texts the player reads, each written once: a rewording here reaches
// the window, the rules and the computer opponent, which recognises the
// turn and the end of a game by them. UTF-8; a trailing blank is part of
// its text. The legend captions stand with their kinds in PieceKinds.h.

// Window captions.
inline constexpr char ProgramCaption[] = "Tarvenka";
inline constexpr char ServerCaption[] = "Tarvenka - Server";
inline constexpr char ClientCaption[] = "Tarvenka - Klient";

// Controls of the window.
inline constexpr char ServerButton[] = "Server";
inline constexpr char ClientButton[] = "Klient";
inline constexpr char PortLabel[] = "Port:";
inline constexpr char PortAtStart[] = "1234";
inline constexpr char AddressLabel[] = "IP:";
inline constexpr char CounterHeading[] = "počet figur ";  // two lines over the opponent counters
inline constexpr char CounterHeadingEnd[] = "protihráče ";
inline constexpr char WinningRule[] = "Sebrání vlajky soupeře vyhrává";

// A board cell that holds an opponent piece of a kind not shown.
inline constexpr char HiddenPiece[] = "x";

// The status line.
inline constexpr char YouStart[] = "Hru začínáš ty";
inline constexpr char OpponentStarts[] = "Hru začíná protihráč";
inline constexpr char YourTurn[] = "Na tahu jsi ty";
inline constexpr char OpponentsTurn[] = "Na tahu je protihráč";

// Message boxes. A prefix is followed by what its comment says.
inline constexpr char ServerOpened[] = "Vytvoren server na portu ";  // + port
inline constexpr char ConnectingTo[] = "Pripojeno k serveru ";       // + address ":" port
inline constexpr char ClientJoined[] = "Pripojil se klient ";        // + host "(" address ")"
inline constexpr char ClientLeft[] = "Klient se odpojil";
inline constexpr char ServerLinkError[] = "Chyba pri komunikaci se serverem";
inline constexpr char ClientLinkError[] = "Chyba pri komunikaci s klientem";
inline constexpr char NoRoleYet[] = "Nastavte klient nebo server";
inline constexpr char YouWon[] = "Gratuluji, sebral jsi vlajku!";
inline constexpr char YouLost[] = "Prohral jsi";
inline constexpr char OpponentStuck[] = "Remiza, druhy hrac se nemuze pohybovat";
inline constexpr char YouAreStuck[] = "Remiza, nemuzes se pohybovat";
