#pragma once
// Private to the layer: its words for the socket errors a player meets, one
// text for each, the same on every system. Each backend maps its own errors
// onto them; the number in the report stays the system's.
#include <string>

// How the layer's report of a socket error begins: its kind of message box.
inline constexpr char FailureReport[] = "Chyba soketu ";

enum class TSocketFault {
  Refused,
  ResetByPeer,
  Aborted,
  HostNotFound,
  AccessDenied,
  OutOfResources,
  TimedOut,
  NetworkDown,
  PortInUse,
  AddressNotHere,
};

// "Chyba soketu Code: " and the layer's words for Fault.
std::string SocketReport(int Code, TSocketFault Fault);
// For an error the layer has no words for: the system's own report, if it gives one.
std::string SocketReport(int Code, const std::string& SystemReport);
