// The paint log on the Win32 backend: the label's window procedure is
// wrapped, so every WM_PAINT the system sends it passes the log first.
#include "Driver.h"
#include "Host.h"

struct TPaintLog::TState {
  HWND Window = nullptr;
  WNDPROC Original = nullptr;
  const TLabel* Label = nullptr;
  std::vector<std::string> Texts;
};

namespace {

constexpr wchar_t LogProperty[] = L"TarvenkaPaintLog";

LRESULT CALLBACK Watch(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  auto* State = static_cast<TPaintLog::TState*>(GetPropW(Window, LogProperty));
  if (Message == WM_PAINT) State->Texts.push_back(ShownText(*State->Label));
  return CallWindowProcW(State->Original, Window, Message, WParam, LParam);
}

}  // namespace

TPaintLog::TPaintLog(TLabel& Label) : F(std::make_unique<TState>()) {
  F->Window = Label.Host().Window();
  F->Label = &Label;
  SetPropW(F->Window, LogProperty, F.get());
  F->Original =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(F->Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Watch)));
}

TPaintLog::~TPaintLog() {
  SetWindowLongPtrW(F->Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(F->Original));
  RemovePropW(F->Window, LogProperty);
}

const std::vector<std::string>& TPaintLog::Texts() const { return F->Texts; }
