#include "Host.h"

std::wstring Widen(std::string_view Text) {
  if (Text.empty()) return {};
  const int Length = MultiByteToWideChar(CP_UTF8, 0, Text.data(), int(Text.size()), nullptr, 0);
  std::wstring Wide(std::size_t(Length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Text.data(), int(Text.size()), Wide.data(), Length);
  return Wide;
}

std::string Narrow(std::wstring_view Text) {
  if (Text.empty()) return {};
  const int Length = WideCharToMultiByte(CP_UTF8, 0, Text.data(), int(Text.size()), nullptr, 0, nullptr, nullptr);
  std::string Bytes(std::size_t(Length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text.data(), int(Text.size()), Bytes.data(), Length, nullptr, nullptr);
  return Bytes;
}

std::wstring& ProgramTitle() {
  static std::wstring Title;
  return Title;
}
