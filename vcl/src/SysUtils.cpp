#include "vcl/SysUtils.h"

#include <charconv>
#include <chrono>
#include <thread>

#include "Seams.h"

int StrToInt(const std::string& Text) {
  const auto First = Text.find_first_not_of(" \t");
  const auto Last = Text.find_last_not_of(" \t");
  int Value = 0;
  if (First != std::string::npos) {
    const char* Begin = Text.data() + First;
    const char* End = Text.data() + Last + 1;
    if (*Begin == '+' && End - Begin > 1 && Begin[1] != '-') ++Begin;
    const auto [Ptr, Error] = std::from_chars(Begin, End, Value);
    if (Error == std::errc() && Ptr == End) return Value;
  }
  throw EConvertError("„" + Text + "“ není platné celé číslo");
}

std::string IntToStr(int Value) { return std::to_string(Value); }

void Sleep(unsigned Milliseconds) {
  if (CurrentSeams().Sleep) {
    CurrentSeams().Sleep(Milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}
