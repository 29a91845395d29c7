#pragma once
// Conversions, the thread wait and the exceptions that platform calls raise.
// An exception that leaves an event handler is shown to the user by the layer.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& Message) : std::runtime_error(Message) {}
  std::string Message() const { return what(); }
};

class EConvertError : public Exception {
public:
  using Exception::Exception;
};

class ESocketError : public Exception {
public:
  using Exception::Exception;
};

// Decimal text with an optional sign, surrounding blanks allowed; throws EConvertError.
int StrToInt(const std::string& Text);
std::string IntToStr(int Value);
void Sleep(unsigned Milliseconds);
