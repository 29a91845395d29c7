#include "SocketErrors.h"

namespace {

const char* WordsFor(TSocketFault Fault) {
  switch (Fault) {
    case TSocketFault::Refused: return "spojení bylo odmítnuto";
    case TSocketFault::ResetByPeer: return "spojení přerušila protistrana";
    case TSocketFault::Aborted: return "spojení bylo přerušeno";
    case TSocketFault::HostNotFound: return "počítač nebyl nalezen";
    case TSocketFault::AccessDenied: return "přístup odepřen";
    case TSocketFault::OutOfResources: return "nedostatek prostředků systému";
    case TSocketFault::TimedOut: return "server neodpovídá";
    case TSocketFault::NetworkDown: return "síť je nedostupná";
    case TSocketFault::PortInUse: return "port je již používán";
    case TSocketFault::AddressNotHere: return "adresa není na tomto počítači k dispozici";
  }
  return "";
}

std::string Lead(int Code) { return FailureReport + std::to_string(Code) + ": "; }

}  // namespace

std::string SocketReport(int Code, TSocketFault Fault) { return Lead(Code) + WordsFor(Fault); }

std::string SocketReport(int Code, const std::string& SystemReport) {
  return Lead(Code) + (SystemReport.empty() ? "neznámá chyba" : SystemReport);
}
