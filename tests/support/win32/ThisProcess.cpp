#include "ThisProcess.h"

// clang-format off
#include <windows.h>
#include <psapi.h>
#include <winternl.h>
// clang-format on

#include <string_view>
#include <vector>

namespace {

PROCESS_MEMORY_COUNTERS Counters() {
  PROCESS_MEMORY_COUNTERS Counters{};
  Counters.cb = sizeof Counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &Counters, sizeof Counters);
  return Counters;
}

// The system's table of open handles (SystemHandleInformation), and the kind
// of object behind a handle (ObjectTypeInformation): GetProcessHandleCount is
// only a stub under Wine, and it would count the events and mutexes that the
// thread library makes when threads first meet, which are no descriptors.
constexpr ULONG HandleTable = 16;
constexpr int ObjectType = 2;
constexpr NTSTATUS TableTooSmall = NTSTATUS(0xC0000004L);

struct THandleEntry {
  USHORT Process;
  USHORT CreatorBackTrace;
  UCHAR ObjectType;
  UCHAR Attributes;
  USHORT Value;
  PVOID Object;
  ULONG Access;
};

struct THandleTable {
  ULONG Count;
  THandleEntry Entries[1];
};

template <class TFunction>
TFunction NtFunction(const char* Name) {
  // Through void*: the entry point comes typeless.
  return reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), Name)));
}

std::vector<char> HandleEntries() {
  using TQuery = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
  static const auto Query = NtFunction<TQuery>("NtQuerySystemInformation");
  std::vector<char> Buffer(1 << 20);
  NTSTATUS Status;
  while ((Status = Query(HandleTable, Buffer.data(), ULONG(Buffer.size()), nullptr)) == TableTooSmall)
    Buffer.resize(Buffer.size() * 2);
  if (Status != 0) Buffer.clear();
  return Buffer;
}

// Files, sockets and pipes are all objects of the kind "File".
bool IsFile(USHORT Value) {
  using TQuery = NTSTATUS(NTAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
  static const auto Query = NtFunction<TQuery>("NtQueryObject");
  alignas(PUBLIC_OBJECT_TYPE_INFORMATION) char Type[512] = {};
  if (Query(reinterpret_cast<HANDLE>(std::uintptr_t(Value)), ObjectType, Type, sizeof Type, nullptr) != 0) return false;
  const UNICODE_STRING& Name = reinterpret_cast<const PUBLIC_OBJECT_TYPE_INFORMATION*>(Type)->TypeName;
  return std::wstring_view(Name.Buffer, Name.Length / sizeof(wchar_t)) == L"File";
}

}  // namespace

long ResidentKb() { return long(Counters().WorkingSetSize / 1024); }
long PeakResidentKb() { return long(Counters().PeakWorkingSetSize / 1024); }

int OpenHandles() {
  const std::vector<char> Buffer = HandleEntries();
  if (Buffer.empty()) return -1;
  const auto* Table = reinterpret_cast<const THandleTable*>(Buffer.data());
  const auto Process = USHORT(GetCurrentProcessId());
  int Count = 0;
  for (ULONG i = 0; i < Table->Count; ++i)
    if (Table->Entries[i].Process == Process && IsFile(Table->Entries[i].Value)) ++Count;
  return Count;
}
